#pragma once
// Dialogs and message boxes in the program-layer tests, without a person: message boxes answered
// from a script and recorded, and a modal dialog driven through its controls while it is open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

#include "shell/Messages.h"

namespace pictaro::test {

// Install with setMessages(&boxes); every box is recorded instead of shown.
class ScriptedMessages : public TMessages {
 public:
  std::vector<QString> confirms, errors, notices;
  std::deque<bool> answers;  // Yes/No for the next confirmations; No when empty
  bool confirm(QWidget*, const QString& text) override {
    confirms.push_back(text);
    const bool yes = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
    return yes;
  }
  void error(QWidget*, const QString& text) override { errors.push_back(text); }
  void information(QWidget*, const QString& text) override { notices.push_back(text); }
};

// Runs `command`; once its dialog of type D is open, `drive` works its controls (and closes it).
template <class D>
void whileOpen(const std::function<void()>& command, const std::function<void(D&)>& drive) {
  bool driven = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "the dialog did not open";
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      return;
    }
    driven = true;
    drive(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  command();
  EXPECT_TRUE(driven);
}

}  // namespace pictaro::test
