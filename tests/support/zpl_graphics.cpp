/*
 * Finds each ~DG header in a job, reads its total and bytes-per-row fields, and hands the data
 * after the third comma to a GraphicDecoder. The decoder collects hexadecimal digits into a row
 * buffer of nibbles and paints each finished row into a white grayscale image. decode returns
 * where the data stopped, so the search for the next header resumes from there.
 */
#include "tests/support/zpl_graphics.h"

#include <algorithm>

namespace guias {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes one graphic's data into Rows rows of bytesPerRow bytes.
class GraphicDecoder {
 public:
  GraphicDecoder(int bytesPerRow, int rows)
      : m_nibblesPerRow(2 * bytesPerRow), m_rows(rows), m_image(8 * bytesPerRow, rows, QImage::Format_Grayscale8) {
    m_image.fill(255);
    m_row.assign(static_cast<size_t>(m_nibblesPerRow), 0);
    m_previous = m_row;
  }

  // Feeds data from At on; returns where the graphic's data ended.
  qsizetype decode(const QByteArray& job, qsizetype at) {
    int repeat = 0;
    for (; at < job.size() && m_y < m_rows; ++at) {
      const char c = job[at];
      // A ~ or ^ begins the next ZPL command and so ends this graphic's data; filling the last row
      // also ends it.
      if (c == '~' || c == '^') break;
      if (c >= 'G' && c <= 'Y') {
        // Repeat letters add up before a digit: "hJ" gives 40 + 4 = 44 copies of the next digit.
        repeat += c - 'G' + 1;
      } else if (c >= 'g' && c <= 'z') {
        repeat += 20 * (c - 'g' + 1);
      } else if (c == ',') {
        fillRow(0);
      } else if (c == '!') {
        fillRow(15);
      } else if (c == ':') {
        // The previous finished row replaces the current one whole, discarding any nibbles already
        // put in it.
        m_row = m_previous;
        m_x = m_nibblesPerRow;
        endRow();
      } else if (const int value = hexValue(c); value >= 0) {
        for (int i = 0; i < std::max(repeat, 1) && m_y < m_rows; ++i) put(value);
        repeat = 0;
      }
    }
    return at;
  }

  QImage image() const { return m_image; }

 private:
  void put(int nibble) {
    m_row[static_cast<size_t>(m_x++)] = nibble;
    if (m_x == m_nibblesPerRow) endRow();
  }
  void fillRow(int nibble) {
    while (m_x < m_nibblesPerRow) m_row[static_cast<size_t>(m_x++)] = nibble;
    endRow();
  }
  void endRow() {
    uchar* line = m_image.scanLine(m_y);
    for (int n = 0; n < m_nibblesPerRow; ++n)
      for (int bit = 0; bit < 4; ++bit)
        if (m_row[static_cast<size_t>(n)] & (8 >> bit)) line[4 * n + bit] = 0;
    m_previous = m_row;
    std::fill(m_row.begin(), m_row.end(), 0);
    m_x = 0;
    ++m_y;
  }

  int m_nibblesPerRow;
  int m_rows;
  QImage m_image;
  std::vector<int> m_row;
  std::vector<int> m_previous;
  int m_x = 0;
  int m_y = 0;
};

}  // namespace

std::vector<QImage> zplGraphics(const QByteArray& job) {
  std::vector<QImage> images;
  qsizetype at = 0;
  while ((at = job.indexOf("~DG", at)) >= 0) {
    // ~DGd:name.GRF,total,perRow,data
    const qsizetype header = at + 3;
    const qsizetype first = job.indexOf(',', header);
    const qsizetype second = first < 0 ? -1 : job.indexOf(',', first + 1);
    const qsizetype third = second < 0 ? -1 : job.indexOf(',', second + 1);
    // A header without three commas ends the search for further graphics.
    if (third < 0) break;
    const int total = job.mid(first + 1, second - first - 1).trimmed().toInt();
    const int perRow = job.mid(second + 1, third - second - 1).trimmed().toInt();
    at = third + 1;
    if (total <= 0 || perRow <= 0) continue;
    // The row count rounds down: 10 bytes at 3 per row give 3 rows, and data past the third row is
    // not decoded.
    GraphicDecoder decoder(perRow, total / perRow);
    at = decoder.decode(job, at);
    images.push_back(decoder.image());
  }
  return images;
}

}  // namespace guias
