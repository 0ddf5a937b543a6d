#pragma once

// 1,000 symbols written as 1-bit PNG files by the zint command-line tool (in
// one --batch run) and by ours (drawn into a fresh white image of the size
// zint chose, thresholded to one bit a pixel, encoded as guias-print encodes
// its pages and written to a file of its own), each side into a fresh
// folder, so that both create every file anew. The sides take turns, and the
// median of each side's rounds is reported with zint / ours.

#include "cpu_time.h"
#include "platform/qt/bilevel_image.h"
#include "platform/qt/mono_png_writer.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace guias::bench {

// The bit depth in a PNG file's header; 0 when it is no PNG.
inline int pngBitDepth(const QString& path) {
  QFile file(path);
  const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(26) : QByteArray();
  return head.size() == 26 && head.startsWith("\x89PNG") ? static_cast<uchar>(head[24]) : 0;
}

inline bool isOneBitPng(const QString& path, const QSize& size) {
  return pngBitDepth(path) == 1 && QImageReader(path).size() == size;
}

struct Times {
  double wallMs = 0;
  double cpuMs = 0;
};

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Draws one value into Image (fresh, white, of zint's size).
using DrawSymbol = std::function<void(QImage& image, const QString& value)>;

class SymbolFiles {
 public:
  // ZintArguments: the symbology and its options, before --batch.
  SymbolFiles(std::string name, const QStringList& zintArguments, const std::vector<QString>& values)
      : m_name(std::move(name)), m_zintArguments(zintArguments), m_values(values) {}

  // Runs Rounds rounds of both sides and sets State's counters and label;
  // skips State with the reason when a side fails.
  void run(benchmark::State& state, const DrawSymbol& draw) {
    m_zint = QStandardPaths::findExecutable(QStringLiteral("zint"));
    if (m_zint.isEmpty()) return state.SkipWithError("zint is not installed");
    if (!writeValueList()) return state.SkipWithError("cannot write the value list");
    std::vector<double> zintWall, zintCpu, oursWall, oursCpu;
    int round = 0;
    for (auto _ : state) {
      ++round;
      const std::optional<Times> zint = runZint(round);
      if (!zint) return state.SkipWithError("zint failed or wrote no 1-bit PNG");
      const std::optional<Times> ours = writeOurs(round, draw);
      if (!ours) return state.SkipWithError("cannot write our symbol as a 1-bit PNG");
      if (!isOneBitPng(m_dir.filePath(QStringLiteral("g%1/0001.png").arg(round)), m_size))
        return state.SkipWithError("our files are not 1-bit PNGs of zint's size");
      zintWall.push_back(zint->wallMs);
      zintCpu.push_back(zint->cpuMs);
      oursWall.push_back(ours->wallMs);
      oursCpu.push_back(ours->cpuMs);
    }
    report(state, {median(zintWall), median(zintCpu)}, {median(oursWall), median(oursCpu)});
  }

 private:
  bool writeValueList() {
    QByteArray input;
    for (const QString& value : m_values) input += value.toUtf8() + '\n';
    QFile list(m_dir.filePath(QStringLiteral("values.txt")));
    return list.open(QIODevice::WriteOnly) && list.write(input) == input.size();
  }

  std::optional<Times> runZint(int round) {
    const QString folder = QStringLiteral("z%1").arg(round);
    if (!QDir(m_dir.path()).mkdir(folder)) return std::nullopt;
    QElapsedTimer timer;
    const double cpuBefore = childrenCpuMs();
    timer.start();
    const int exit = QProcess::execute(
        m_zint, m_zintArguments + QStringList{QStringLiteral("--batch"), QStringLiteral("-i"),
                                              m_dir.filePath(QStringLiteral("values.txt")), QStringLiteral("-o"),
                                              m_dir.filePath(folder + QStringLiteral("/~~~~.png"))});
    const Times times{timer.nsecsElapsed() / 1e6, childrenCpuMs() - cpuBefore};
    const QString first = m_dir.filePath(folder + QStringLiteral("/0001.png"));
    if (exit != 0 || pngBitDepth(first) != 1) return std::nullopt;
    m_size = QImageReader(first).size();
    return times;
  }

  std::optional<Times> writeOurs(int round, const DrawSymbol& draw) {
    const QString folder = m_dir.filePath(QStringLiteral("g%1").arg(round));
    if (!QDir().mkdir(folder)) return std::nullopt;
    QElapsedTimer timer;
    const double cpuBefore = threadCpuMs();
    timer.start();
    for (size_t i = 0; i < m_values.size(); ++i) {
      QImage image(m_size, QImage::Format_RGB32);
      image.fill(Qt::white);
      draw(image, m_values[i]);
      const std::optional<QImage> dots = bilevelImage(image);
      QFile file(folder + QStringLiteral("/%1.png").arg(i + 1, 4, 10, QLatin1Char('0')));
      if (!dots || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(m_png.encode(*dots)) <= 0)
        return std::nullopt;
    }
    return Times{timer.nsecsElapsed() / 1e6, threadCpuMs() - cpuBefore};
  }

  void report(benchmark::State& state, const Times& zint, const Times& ours) const {
    state.counters["zint_ms"] = zint.wallMs;
    state.counters["ours_ms"] = ours.wallMs;
    state.counters["times_faster"] = zint.wallMs / ours.wallMs;
    state.counters["zint_cpu_ms"] = zint.cpuMs;
    state.counters["ours_cpu_ms"] = ours.cpuMs;
    state.counters["times_faster_cpu"] = zint.cpuMs / ours.cpuMs;
    char label[200];
    std::snprintf(label, sizeof label, "%s, 1-bit PNG files of %dx%d px; zint / ours: %.2f wall, %.2f CPU",
                  m_name.c_str(), m_size.width(), m_size.height(), zint.wallMs / ours.wallMs, zint.cpuMs / ours.cpuMs);
    state.SetLabel(label);
  }

  std::string m_name;
  QStringList m_zintArguments;
  std::vector<QString> m_values;
  QTemporaryDir m_dir;
  QString m_zint;
  QSize m_size;
  MonoPngWriter m_png;
};

}  // namespace guias::bench
