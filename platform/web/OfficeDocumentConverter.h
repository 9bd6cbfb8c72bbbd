#pragma once

#include "platform/Error.h"
#include "platform/Scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>

class QProcess;

namespace platform {

// Turns word-processing, spreadsheet, presentation and RTF documents into PDF with an office
// suite run headless: a program on PATH ("soffice" or "libreoffice"), run with an argument vector,
// a profile of its own per conversion and a time-out. Main thread only.
class OfficeDocumentConverter : public QObject
{
    Q_OBJECT

public:
    static inline const QString ErrorDomain = QStringLiteral("OfficeDocumentConverterErrorDomain");
    enum ErrorCode { NoConverter = 1, CannotStart = 2, TimedOut = 3, Failed = 4, NoOutput = 5 };

    explicit OfficeDocumentConverter(QObject *parent = nullptr);
    // Stops a running conversion; nothing is reported.
    ~OfficeDocumentConverter() override;

    // The converter program; empty when there is none.
    static QString program();
    static bool isAvailable() { return !program().isEmpty(); }
    // Replaces the program looked up on PATH (a missing file means there is none); empty restores
    // the lookup.
    static void setProgram(const QString &path);

    // The format converted to, a plain word ("pdf" by default, "html", ...); the output is
    // "document.<format>".
    QString outputFormat() const { return m_outputFormat; }
    void setOutputFormat(const QString &format) { m_outputFormat = format; }

    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Converts the document at inputPath, whose type the extension tells ("docx", "rtf", ...), into
    // "document.pdf" (or the output format's name) in workFolder, a private folder the caller owns and removes. done runs once,
    // on the main thread after this call returned, with the PDF's path or an error. A conversion
    // already running is stopped first, unreported.
    void convert(const QString &inputPath, const QString &extension, const QString &workFolder,
        std::function<void(const QString &pdfPath, const ErrorPtr &error)> done);
    // Stops the conversion; nothing is reported.
    void cancel();
    bool isConverting() const { return m_process != nullptr; }

private:
    void finish(const QString &pdfPath, const ErrorPtr &error);
    void stopProcess();

    std::chrono::milliseconds m_timeout { std::chrono::minutes(3) };
    QString m_outputFormat = QStringLiteral("pdf");
    QProcess *m_process = nullptr;
    Scheduler::TimerId m_timer = 0;
    QString m_workFolder;
    std::function<void(const QString &, const ErrorPtr &)> m_done;
};

} // namespace platform
