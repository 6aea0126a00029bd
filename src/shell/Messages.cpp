/*
 * Routes every message box through one replaceable TMessages. messages() returns the installed
 * instance, or a function-local TMessageBoxes that shows QMessageBox dialogs when none is
 * installed. setMessages and setModalClosedHook each swap in a new value and return the previous
 * one, so a caller can put it back afterwards. Each on-screen box calls modalClosed() once it has
 * closed, and that runs the hook when one is set.
 */
#include "shell/Messages.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace pictaro {

namespace {

TMessageBoxes& screenBoxes() {
  static TMessageBoxes boxes;
  return boxes;
}

TMessages*& current() {
  static TMessages* instance = nullptr;
  return instance;
}

ModalClosedHook& closedHook() {
  static ModalClosedHook hook;
  return hook;
}

QString applicationTitle() { return QCoreApplication::applicationName(); }

}  // namespace

bool TMessageBoxes::confirm(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  const bool yes = box.exec() == QMessageBox::Yes;
  // The hook runs after exec() returns but before the answer reaches the caller.
  modalClosed();
  return yes;
}

void TMessageBoxes::error(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, applicationTitle(), text);
  modalClosed();
}

void TMessageBoxes::information(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, applicationTitle(), text);
  modalClosed();
}

TMessages& messages() { return current() ? *current() : screenBoxes(); }

TMessages* setMessages(TMessages* instance) {
  TMessages* previous = current();
  current() = instance;
  return previous;
}

ModalClosedHook setModalClosedHook(ModalClosedHook hook) {
  ModalClosedHook previous = std::move(closedHook());
  closedHook() = std::move(hook);
  return previous;
}

void modalClosed() {
  if (closedHook()) closedHook()();
}

}  // namespace pictaro
