#pragma once
// Hands files to the desktop's mail program as attachments of a new message: `xdg-email
// --subject S --attach FILE ...`, started with an argument list (no shell between). The mail
// program's compose window takes it from there. Interface thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QProcess;

namespace pictaro {

// The subject (one file: its name; several: "N Files") and one --attach per file, in order.
QStringList emailArguments(const std::vector<std::string>& files);

// Starts xdg-email and returns at once: the window stays usable while the mail program starts.
// When it cannot be started or ends with an error, `report` gets the message to show,
// translated through `translate`.
class TEmailSender : public QObject {
  Q_OBJECT

 public:
  using Translate = std::function<QString(const QString&)>;
  using Report = std::function<void(const QString&)>;

  TEmailSender(Translate translate, Report report, QObject* parent = nullptr);
  // A mail program still running (xdg-email waits for some of them to close) is left running.
  ~TEmailSender() override;

  void send(const std::vector<std::string>& files);
  // Hand-overs still running.
  int running() const { return m_running; }

 signals:
  // A hand-over has ended (well or not, after its report).
  void finished();

 private:
  void done(QProcess* process, const QString& failure);
  QString exitReason(int code) const;

  Translate m_translate;
  Report m_report;
  int m_running = 0;
};

}  // namespace pictaro
