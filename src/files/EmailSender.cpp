#include "files/EmailSender.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <vector>

namespace pictaro {

namespace {

const QString kProgram = QStringLiteral("xdg-email");

}  // namespace

QStringList emailArguments(const std::vector<std::string>& files) {
  QStringList args;
  if (files.empty()) return args;
  // The subject's " Files" is the same in every language, as the mail program shows it.
  const QString subject = files.size() == 1
                              ? QFileInfo(QFile::decodeName(QByteArray::fromStdString(files.front()))).fileName()
                              : QString::number(files.size()) + QStringLiteral(" Files");
  args << QStringLiteral("--subject") << subject;
  for (const std::string& file : files)
    args << QStringLiteral("--attach") << QFile::decodeName(QByteArray::fromStdString(file));
  return args;
}

TEmailSender::TEmailSender(Translate translate, Report report, QObject* parent)
    : QObject(parent), m_translate(std::move(translate)), m_report(std::move(report)) {}

TEmailSender::~TEmailSender() {
  // Destroying a QProcess kills its program, and with it a message the user may be writing. The
  // ones still running are let go instead; the program is ending, or the window closing, anyway.
  for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
    if (process->state() == QProcess::NotRunning) continue;
    process->disconnect(this);
    process->setParent(nullptr);
    // Kept for the rest of the run, where the leak checker still sees them.
    static auto* const released = new std::vector<QProcess*>;
    released->push_back(process);
  }
}

void TEmailSender::send(const std::vector<std::string>& files) {
  if (files.empty()) return;
  auto* process = new QProcess(this);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  ++m_running;
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;  // a crash also ends in finished()
    done(process,
         m_translate(QStringLiteral("No e-mail program is set up: the program xdg-email could not be started.")) +
             QLatin1Char('\n') + process->errorString());
  });
  connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
    if (status == QProcess::CrashExit)
      done(process, m_translate(QStringLiteral("The e-mail program stopped unexpectedly.")));
    else if (code != 0)
      done(process, m_translate(QStringLiteral("The files could not be handed to the e-mail program.")) +
                        QLatin1Char('\n') + exitReason(code));
    else
      done(process, {});
  });
  process->start(kProgram, emailArguments(files));
}

void TEmailSender::done(QProcess* process, const QString& failure) {
  --m_running;
  process->deleteLater();
  if (!failure.isEmpty() && m_report) m_report(failure);
  emit finished();
}

// xdg-email's exit codes.
QString TEmailSender::exitReason(int code) const {
  switch (code) {
    case 1: return m_translate(QStringLiteral("The mail program was called with arguments it does not take."));
    case 2: return m_translate(QStringLiteral("One of the files does not exist."));
    case 3: return m_translate(QStringLiteral("No e-mail program is set up."));
    case 4: return m_translate(QStringLiteral("The e-mail program reported a failure."));
    case 5: return m_translate(QStringLiteral("One of the files may not be read."));
    default: break;
  }
  return m_translate(QStringLiteral("xdg-email ended with the code")) + QLatin1Char(' ') + QString::number(code);
}

}  // namespace pictaro
