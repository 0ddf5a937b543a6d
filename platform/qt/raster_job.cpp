#include "platform/qt/raster_job.h"

#include "platform/print_service.h"
#include "platform/qt/cups_connection.h"
#include "platform/qt/cups_options.h"

#include <cups/cups.h>
#include <cups/raster.h>
#include <algorithm>
#include <utility>
#include <vector>

namespace guias {

namespace {

bool blackIsOne(const cups_page_header2_t& header) { return header.cupsColorSpace == CUPS_CSPACE_K; }

bool whiteIsOne(const cups_page_header2_t& header) {
  return header.cupsColorSpace == CUPS_CSPACE_W || header.cupsColorSpace == CUPS_CSPACE_SW;
}

// Row Y of Dots as eight-bit grey: 0 black, 255 white; the pixels past Dots' width are white.
void fillGreyRow(const cups_page_header2_t& header, const QImage& dots, int y, std::vector<unsigned char>& row) {
  std::fill(row.begin(), row.end(), 0xFF);
  if (y >= dots.height()) return;
  const int width = std::min<int>(dots.width(), static_cast<int>(header.cupsWidth));
  const uchar* source = dots.constScanLine(y);
  for (int x = 0; x < width; ++x)
    if (!(source[x / 8] & (0x80 >> (x % 8)))) row[x] = 0x00;
}

const char* formatOf(RasterJob::Stream stream) {
  switch (stream) {
    case RasterJob::Stream::Pwg:
      return "image/pwg-raster";
    case RasterJob::Stream::Apple:
      return "image/urf";
    case RasterJob::Stream::Cups:
      break;
  }
  return "application/vnd.cups-raster";
}

cups_mode_t modeOf(RasterJob::Stream stream) {
  switch (stream) {
    case RasterJob::Stream::Pwg:
      return CUPS_RASTER_WRITE_PWG;
    case RasterJob::Stream::Apple:
      return CUPS_RASTER_WRITE_APPLE;
    case RasterJob::Stream::Cups:
      break;
  }
  return CUPS_RASTER_WRITE_COMPRESSED;
}

// One row of the page in the header's form: Dots' row Y (Format_Mono, 0
// black) cut or padded to the header's width, its bits turned over where
// black is 1; the bits past the last pixel are white.
void fillBitRow(const cups_page_header2_t& header, const QImage& dots, int y, std::vector<unsigned char>& row) {
  const bool invert = blackIsOne(header);
  const unsigned char white = invert ? 0x00 : 0xFF;
  std::fill(row.begin(), row.end(), white);
  if (y >= dots.height()) return;
  const int width = std::min<int>(dots.width(), static_cast<int>(header.cupsWidth));
  const int wholeBytes = width / 8;
  const uchar* source = dots.constScanLine(y);
  for (int i = 0; i < wholeBytes; ++i) row[i] = invert ? static_cast<unsigned char>(~source[i]) : source[i];
  if (const int bits = width % 8) {
    const auto kept = static_cast<unsigned char>(0xFF << (8 - bits));
    const auto byte = static_cast<unsigned char>(invert ? ~source[wholeBytes] : source[wholeBytes]);
    row[wholeBytes] = static_cast<unsigned char>((byte & kept) | (white & ~kept));
  }
}

void fillRow(const cups_page_header2_t& header, const QImage& dots, int y, std::vector<unsigned char>& row) {
  if (header.cupsBitsPerPixel == 8)
    fillGreyRow(header, dots, y, row);
  else
    fillBitRow(header, dots, y, row);
}

}  // namespace

template <typename Call>
auto RasterJob::call(Call&& call) {
  try {
    return m_cups->call(std::forward<Call>(call));
  } catch (const PrintServiceError&) {
    m_unanswered = true;
    throw;
  }
}

RasterJob::RasterJob(const QString& server, EventPump* pump, const QByteArray& queue, const QByteArray& title,
                     const CupsOptions& options, Stream stream)
    : m_server(server), m_pump(pump), m_queue(queue), m_cups(std::make_unique<CupsConnection>(server, pump)) {
  if (!m_cups->connected()) throw m_cups->notAnswering();
  m_id = call([&](http_t* http) {
    return cupsCreateJob(http, queue.constData(), title.constData(), options.count(), options.options());
  });
  if (m_id == 0) refused();
  const http_status_t started = call([&](http_t* http) {
    return cupsStartDocument(http, queue.constData(), m_id, title.constData(), formatOf(stream), 1);
  });
  if (started != HTTP_STATUS_CONTINUE) refused();
  m_raster = cupsRasterOpenIO(&RasterJob::collect, this, modeOf(stream));
  if (!m_raster) refused();
}

RasterJob::~RasterJob() {
  if (m_raster) cupsRasterClose(m_raster);
  if (!m_finished) cancel();
}

bool RasterJob::canSend(const cups_page_header2_t& header) {
  if (header.cupsWidth == 0 || header.cupsHeight == 0) return false;
  const bool oneBit = (blackIsOne(header) || whiteIsOne(header)) && header.cupsBitsPerColor == 1 &&
                      header.cupsBitsPerPixel == 1 && header.cupsBytesPerLine == (header.cupsWidth + 7) / 8;
  const bool eightBit = whiteIsOne(header) && header.cupsBitsPerColor == 8 && header.cupsBitsPerPixel == 8 &&
                        header.cupsBytesPerLine == header.cupsWidth;
  return oneBit || eightBit;
}

ssize_t RasterJob::collect(void* job, unsigned char* data, size_t size) {
  static_cast<RasterJob*>(job)->m_stream.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  return static_cast<ssize_t>(size);
}

void RasterJob::sendPage(const cups_page_header2_t& header, const QImage& dots) {
  cups_page_header2_t copy = header;
  if (!cupsRasterWriteHeader2(m_raster, &copy)) refused();
  std::vector<unsigned char> row(header.cupsBytesPerLine);
  for (unsigned y = 0; y < header.cupsHeight; ++y) {
    fillRow(header, dots, static_cast<int>(y), row);
    if (cupsRasterWritePixels(m_raster, row.data(), static_cast<unsigned>(row.size())) != row.size()) refused();
  }
  send();
}

void RasterJob::send() {
  if (m_stream.isEmpty()) return;
  const http_status_t status = call([&](http_t* http) {
    return cupsWriteRequestData(http, m_stream.constData(), static_cast<size_t>(m_stream.size()));
  });
  m_stream.clear();
  // A connection that broke is a scheduler that went away; any other answer says why it stopped the job.
  if (status == HTTP_STATUS_ERROR) refused(m_cups->notAnswering().message());
  if (status != HTTP_STATUS_CONTINUE) {
    call([](http_t* http) {
      ippDelete(cupsGetResponse(http, "/"));
      return 0;
    });
    refused();
  }
}

void RasterJob::finish() {
  cupsRasterClose(m_raster);
  m_raster = nullptr;
  send();
  const ipp_status_t status = call([&](http_t* http) { return cupsFinishDocument(http, m_queue.constData()); });
  if (status > IPP_STATUS_OK_CONFLICTING) refused();
  m_finished = true;
}

void RasterJob::refused(const std::optional<QString>& reason) {
  // The scheduler's answer, when it gave one, says why; what it has of the job is dropped.
  if (m_raster) cupsRasterClose(m_raster);
  m_raster = nullptr;
  m_cups.reset();
  const PrintServiceError error =
      reason ? PrintServiceError(*reason) : CupsConnection::jobRefused(m_server, m_pump, m_queue);
  cancel();
  m_finished = true;
  throw error;
}

void RasterJob::cancel() noexcept {
  // The document still on its way is cut off with the connection; the job
  // itself is cancelled on a new one, unless the scheduler stopped answering.
  m_cups.reset();
  if (m_id == 0 || m_unanswered) return;
  try {
    CupsConnection cups(m_server, m_pump);
    if (cups.connected()) cups.call([&](http_t* http) { return cupsCancelJob2(http, m_queue.constData(), m_id, 0); });
  } catch (...) {
    // A scheduler that does not answer has nothing of the job to print.
  }
}

}  // namespace guias
