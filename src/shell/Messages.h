#pragma once

// The one way the program's windows talk to the user through message boxes. Windows call
// messages(); tests install their own TMessages so that no box ever blocks a test run.
// Texts arrive translated: callers pass them through the language file first.

#include <QString>
#include <functional>

class QWidget;

namespace pictaro {

class TMessages {
 public:
  virtual ~TMessages() = default;
  // A confirmation box titled "Confirm" with exactly Yes and No; true for Yes.
  virtual bool confirm(QWidget* parent, const QString& text) = 0;
  // The error box an operation's failure ends in; the window stays usable afterwards.
  virtual void error(QWidget* parent, const QString& text) = 0;
  // A plain notice with an OK button.
  virtual void information(QWidget* parent, const QString& text) = 0;
};

// The boxes on screen (QMessageBox). After each box closes it runs the modal-closed hook.
class TMessageBoxes : public TMessages {
 public:
  bool confirm(QWidget* parent, const QString& text) override;
  void error(QWidget* parent, const QString& text) override;
  void information(QWidget* parent, const QString& text) override;
};

// The instance in use; never null. setMessages(nullptr) returns to the boxes on screen.
TMessages& messages();
TMessages* setMessages(TMessages* instance);

// The main window re-runs its activation steps whenever a box or dialog of the program closes
// and focus returns to it; boxes and dialogs call this right after they close, so the steps
// run before the caller acts on the answer.
using ModalClosedHook = std::function<void()>;
ModalClosedHook setModalClosedHook(ModalClosedHook hook);
void modalClosed();

}  // namespace pictaro
