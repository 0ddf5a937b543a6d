#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

typedef struct _cups_raster_s cups_raster_t;
typedef struct cups_page_header2_s cups_page_header2_t;

namespace guias {

class CupsConnection;
class CupsOptions;
class EventPump;

// One print job whose pages reach the scheduler as raster while they are
// drawn: the job is created with its first page, each page goes as it ends,
// and the document is finished with the last. A job that goes unfinished is
// cancelled, so nothing of it prints.
class RasterJob {
 public:
  // The raster streams a job can be: CUPS raster for a driver, PWG or Apple
  // raster for a driverless printer.
  enum class Stream { Cups, Pwg, Apple };

  // Creates the job on Queue, named Title, with Options, and opens its one
  // document. Throws PrintServiceError with what the user is told when the
  // scheduler does not answer or does not take the job.
  RasterJob(const QString& server, EventPump* pump, const QByteArray& queue, const QByteArray& title,
            const CupsOptions& options, Stream stream = Stream::Cups);
  ~RasterJob();
  RasterJob(const RasterJob&) = delete;
  RasterJob& operator=(const RasterJob&) = delete;

  // Whether pages under Header can be sent from one-bit pages: one bit a
  // pixel, dark as black (K) or as white (W, sW) zero, or eight-bit grey (W, sW).
  static bool canSend(const cups_page_header2_t& header);

  // Sends one page under Header; Dots is the page as the printer prints it
  // (Format_Mono, colour 0 black), from the corner of the imageable area.
  // Rows and columns beyond the header's size are left out, those it lacks
  // are white. Throws PrintServiceError when the scheduler stopped taking it.
  void sendPage(const cups_page_header2_t& header, const QImage& dots);
  // Ends the document; throws PrintServiceError when the scheduler did not take it.
  void finish();

  int id() const { return m_id; }

 private:
  static ssize_t collect(void* job, unsigned char* data, size_t size);
  // Runs Call on the job's connection; a scheduler that stopped answering is
  // remembered, so that giving the job up does not wait for it again.
  template <typename Call>
  auto call(Call&& call);
  void send();
  // Drops the job and throws why: Reason, else what the scheduler last answered.
  [[noreturn]] void refused(const std::optional<QString>& reason = std::nullopt);
  void cancel() noexcept;

  QString m_server;
  EventPump* m_pump;
  QByteArray m_queue;
  std::unique_ptr<CupsConnection> m_cups;
  int m_id = 0;
  cups_raster_t* m_raster = nullptr;
  QByteArray m_stream;  // raster written and not yet sent
  bool m_finished = false;
  bool m_unanswered = false;
};

}  // namespace guias
