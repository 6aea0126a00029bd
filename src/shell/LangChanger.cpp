/*
 * Holds a translation catalog loaded from a language file and applies it to the texts of a window.
 * SetLangFile loads the file and skips reloading when the path, modification time and size are
 * unchanged. translate looks a text up in the window's context first and then in the empty
 * context. TranslateForm derives that context from the window and hands the window to FormWalker.
 * FormWalker visits the widget tree, translating widget texts and collecting actions in first-seen
 * order, then translates each collected action once.
 */
#include "shell/LangChanger.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <utility>

namespace pictaro {

namespace {

// The text Qt shows as an action's tool tip or icon text when none was set: the caption
// without mnemonics and without "...". A tip equal to it was never set by the window, and
// follows the translated caption by itself.
QString derivedActionText(QString s) {
  // For example, "&Open..." becomes "Open".
  s.remove(QStringLiteral("..."));
  // After a removal the index still advances, so the character following a removed '&' is kept;
  // "A&&B" therefore becomes "A&B", as in Qt's escaped ampersand.
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s.at(i) == QLatin1Char('&')) s.remove(i, 1);
  }
  return s.trimmed();
}

// Used once per window; its sets keep a widget or action reached by several routes from being
// translated twice.
class FormWalker {
 public:
  FormWalker(const TLangChanger& lang, QString context) : m_lang(lang), m_context(std::move(context)) {}

  // Actions are translated only after the whole tree has been visited, so an action shown in
  // several menus and tool bars is handled once.
  void run(QWidget* window) {
    window->setWindowTitle(tr(window->windowTitle()));
    visit(window);
    // Each action once, however many menus and tool bars show it.
    for (QAction* action : std::as_const(m_actionOrder)) translateAction(action);
  }

 private:
  // An empty text stays empty instead of being looked up.
  QString tr(const QString& text) const { return text.isEmpty() ? text : m_lang.translate(m_context, text); }

  void collect(QAction* action) {
    // Also ends the recursion when menus lead back to an action already seen.
    if (!action || m_actions.contains(action)) return;
    m_actions.insert(action);
    m_actionOrder.append(action);
    // Visiting the submenu collects its own actions in turn.
    if (QMenu* menu = action->menu()) visit(menu);
  }

  void visit(QWidget* w) {
    // A widget can be reached both as a child and as a menu, so the second visit stops here.
    if (m_widgets.contains(w)) return;
    m_widgets.insert(w);

    auto* toolButton = qobject_cast<QToolButton*>(w);
    // A tool button with a default action shows that action's texts; those are translated later
    // with the action, and translating them here as well would translate them twice.
    const bool fromAction = toolButton && toolButton->defaultAction();
    if (!fromAction) {
      if (!w->toolTip().isEmpty()) w->setToolTip(tr(w->toolTip()));
      if (!w->statusTip().isEmpty()) w->setStatusTip(tr(w->statusTip()));
    }
    // The chain handles at most one kind of text per widget; the tips above apply to any widget
    // not fed by an action.
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && !fromAction) {
      button->setText(tr(button->text()));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      if (!label->text().isEmpty()) label->setText(tr(label->text()));
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      group->setTitle(tr(group->title()));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setTabText(i, tr(tabs->tabText(i)));
        tabs->setTabToolTip(i, tr(tabs->tabToolTip(i)));
      }
    } else if (auto* bar = qobject_cast<QTabBar*>(w); bar && !qobject_cast<QTabWidget*>(bar->parent())) {
      for (int i = 0; i < bar->count(); ++i) {
        bar->setTabText(i, tr(bar->tabText(i)));
        bar->setTabToolTip(i, tr(bar->tabToolTip(i)));
      }
    } else if (auto* toolBar = qobject_cast<QToolBar*>(w)) {
      // The title shows in the docks' context menu; the toggle action follows it by itself.
      m_actions.insert(toolBar->toggleViewAction());
      toolBar->setWindowTitle(tr(toolBar->windowTitle()));
    } else if (auto* dock = qobject_cast<QDockWidget*>(w)) {
      m_actions.insert(dock->toggleViewAction());
      dock->setWindowTitle(tr(dock->windowTitle()));
    } else if (auto* menu = qobject_cast<QMenu*>(w)) {
      // The menu's own action carries its title into the translated list.
      collect(menu->menuAction());
    }

    // Actions added to the widget first, then QAction children that may not be added to any
    // widget.
    for (QAction* action : w->actions()) collect(action);
    for (QObject* child : w->children()) {
      if (auto* action = qobject_cast<QAction*>(child)) {
        collect(action);
      } else if (auto* widget = qobject_cast<QWidget*>(child)) {
        // A dialog owned by this window is a window of its own with its own context; popup
        // menus are windows too but belong to this one.
        if (widget->isWindow() && !qobject_cast<QMenu*>(widget)) continue;
        visit(widget);
      }
    }
  }

  // All texts are read before setText, because the comparison with the derived text must use the
  // untranslated caption.
  void translateAction(QAction* action) {
    const QString text = action->text();
    const QString derived = derivedActionText(text);
    const QString toolTip = action->toolTip();
    const QString iconText = action->iconText();
    action->setText(tr(text));
    // For example, caption "&Open..." with tip "Open" matches the derived text and is left to
    // follow the translation; a tip of its own, such as "Open an image", is translated.
    if (toolTip != derived) action->setToolTip(tr(toolTip));
    if (iconText != derived) action->setIconText(tr(iconText));
    if (!action->statusTip().isEmpty()) action->setStatusTip(tr(action->statusTip()));
  }

  const TLangChanger& m_lang;
  const QString m_context;
  QSet<QWidget*> m_widgets;
  QSet<QAction*> m_actions;
  QList<QAction*> m_actionOrder;
};

}  // namespace

TLangChanger::FileState TLangChanger::SetLangFile(const QString& path) {
  const QFileInfo info(path);
  // An empty or missing path clears the catalog so that translate returns English, and size -1
  // keeps the unchanged-file check below from matching later.
  if (path.isEmpty() || !info.exists()) {
    m_catalog.clear();
    m_path = path;
    m_modified = {};
    m_size = -1;
    m_error.clear();
    m_state = path.isEmpty() ? FileState::None : FileState::Missing;
    return m_state;
  }
  // Only a loaded or invalid file is reused; after None or Missing the same path is looked at
  // again.
  if (path == m_path && (m_state == FileState::Loaded || m_state == FileState::Invalid) &&
      info.lastModified() == m_modified && info.size() == m_size)
    return m_state;

  m_path = path;
  m_modified = info.lastModified();
  m_size = info.size();
  // A path that exists but is no file, such as a folder, counts as invalid and gets its own error
  // text.
  if (!info.isFile()) {
    m_catalog.clear();
    m_error = QStringLiteral("%1: not a file").arg(path);
    m_state = FileState::Invalid;
  } else if (m_catalog.load(path, &m_error)) {
    m_state = FileState::Loaded;
  } else {
    m_state = FileState::Invalid;
  }
  return m_state;
}

// For example, a text absent from the window's context but present in the empty context takes the
// shared translation; a text found in neither comes back in English.
QString TLangChanger::translate(const QString& context, const QString& english) const {
  if (english.isEmpty()) return english;
  if (const QString* text = m_catalog.find(context, english)) return *text;
  if (!context.isEmpty()) {
    if (const QString* text = m_catalog.find(QString(), english)) return *text;
  }
  return english;
}

QString TLangChanger::TranslateMessage(const QString& english) const { return translate(QString(), english); }

// The property overrides the class name; otherwise the namespace is cut at the last ':', so
// "pictaro::BrowseWindow" gives "BrowseWindow".
QString TLangChanger::contextOf(const QWidget* window) {
  if (!window) return {};
  const QVariant property = window->property(kLangContextProperty);
  if (property.isValid() && !property.toString().isEmpty()) return property.toString();
  // The most derived class of our own; Qt's classes say nothing about which window this is.
  for (const QMetaObject* meta = window->metaObject(); meta; meta = meta->superClass()) {
    QString name = QString::fromLatin1(meta->className());
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    if (!name.startsWith(QLatin1Char('Q'))) return name;
  }
  // Reached when every class in the chain starts with 'Q', such as a plain QDialog.
  return window->objectName();
}

void TLangChanger::TranslateForm(QWidget* window) const {
  if (!window) return;
  FormWalker(*this, contextOf(window)).run(window);
}

}  // namespace pictaro
