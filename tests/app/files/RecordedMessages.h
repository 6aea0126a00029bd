#pragma once
// A message-box seam for the file-command tests: records every error and notice, answers every
// question No.

#include <QString>
#include <vector>

#include "shell/Messages.h"

namespace pictaro {

class RecordedMessages : public TMessages {
 public:
  std::vector<QString> errors, notices;
  bool confirm(QWidget*, const QString&) override { return false; }
  void error(QWidget*, const QString& text) override { errors.push_back(text); }
  void information(QWidget*, const QString& text) override { notices.push_back(text); }
};

}  // namespace pictaro
