#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class QIODevice;
class QUrl;

// The progress window of a download that takes a while. The download shows it once the
// transfer has run for DownloadSettings::ProgressDelayMs without finishing, reports the bytes
// as they arrive and hides it at the end, whatever the end. The user's "Mégsem" calls the
// cancel function the window was given; the download then fails like any other. The windows
// use download/DownloadProgressWindow.h; tests script their own.
class DownloadProgress {
public:
    virtual ~DownloadProgress() = default;
    virtual void show(std::function<void()> cancel) = 0;
    // total is -1 while the server has not said how many bytes come.
    virtual void update(qint64 received, qint64 total) = 0;
    virtual void hide() = 0;
};

struct DownloadSettings {
    // A transfer that receives nothing for this long fails.
    int IdleTimeoutMs = 30000;
    // The progress window appears when the transfer has not finished after this long.
    int ProgressDelayMs = 500;
    // No window: no progress is shown and there is no way to cancel.
    DownloadProgress* Progress = nullptr;
};

// How a download ended. The reason of a failure is Qt's or the server's own (English) text:
// the HTTP status with its phrase, the network error, the file that could not be written.
// The reason of a download the user cancelled in the progress window.
inline constexpr const char* CancelledReason = "cancelled";

struct DownloadResult {
    bool Ok = false;
    QString Reason;
    // The transfer worked but what came is not what was asked for (not a test, not a
    // catalogue); Reason is then the program's own Hungarian message.
    bool Rejected = false;
};

// Looks at a complete download before it may replace anything (the device is open for
// reading at its start). Returns nothing when it is acceptable, else the message why not.
using DownloadCheck = std::function<std::optional<QString>(QIODevice& download)>;

// The address as a download takes it: an http or https URL with a host. Anything else
// (file:, ftp:, an empty or malformed text) gives an invalid URL and the reason.
QUrl downloadUrl(const QString& address, QString* reason = nullptr);

// Fetches the address into the device, which is open for writing, and returns when the
// transfer has ended: the caller blocks, while a local event loop keeps the windows painted
// (the user's input waits until the download is over, or goes to the progress window).
// Redirects are followed unless they lead from https to http. The transfer succeeds when it
// ends without an error with an HTTP status of 200 to 299; only such a response's body is
// written to the device.
DownloadResult downloadTo(const QString& address, QIODevice& device,
                          const DownloadSettings& settings = {});

// Fetches the address into the file at the destination path. The body goes to a temporary
// file first; only a complete, successful transfer that the check accepts (when one is given)
// replaces the destination, through platform/SafeSave.h. After a failure the destination is
// exactly as it was, absent or the old file. An address that is not http or https fails
// before anything is touched.
DownloadResult downloadToFile(const QString& address, const QString& destination,
                              const DownloadSettings& settings = {},
                              const DownloadCheck& check = {});

// The download of the windows: true exactly when the destination now holds the resource.
bool UrlLetoltes(const QString& address, const QString& destination,
                 const DownloadSettings& settings = {});
