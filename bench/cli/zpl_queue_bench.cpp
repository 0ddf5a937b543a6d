// guias-print sending the labels of 100 item codes to a 203 dpi ZPL label
// queue: one job for all of them against one job per code (--job-per-code,
// the way it printed before). A private CUPS scheduler on loopback runs the
// label driver and hands each job to a listener of ours, as a network label
// printer would get it. Each run is timed from guias-print's start until the
// listener has the last byte of the last job; the two ways take turns, so
// both meet the same load.
//
// usage: guias_zpl_queue_bench [RUNS]   (default 3 of each)
#include "tests/support/private_cups.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/zpl_graphics.h"

#include <sys/resource.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>

using namespace guias;

namespace {

constexpr int codeCount = 100;
const QString queue = QStringLiteral("Zebra203");

double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<SqliteFixture::Row> items() {
  std::vector<SqliteFixture::Row> rows;
  for (int i = 1; i <= codeCount; ++i)
    rows.push_back({QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0')),
                    QStringLiteral("TORNILLO HEXAGONAL %1 MM GALVANIZADO").arg(i),
                    QStringLiteral("750123400%1").arg(i, 4, 10, QLatin1Char('0'))});
  return rows;
}

struct Way {
  const char* name;
  QStringList options;
  size_t jobs;
  std::vector<double> seconds;
  std::vector<double> cpuSeconds;  // guias-print's own
};

// One run: guias-print until the listener holds every job of it; false when something is missing.
bool runOnce(PrivateCups& cups, const QString& config, Way& way) {
  QStringList arguments;
  for (const SqliteFixture::Row& row : items()) arguments << row[0].toString();
  arguments << QStringLiteral("--printer") << queue << QStringLiteral("--quiet") << way.options;
  QProcess print;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("GUIAS_CONFIG"), config);
  environment.insert(QStringLiteral("CUPS_SERVER"), cups.server());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  print.setProcessEnvironment(environment);
  const size_t before = cups.received(queue).size();
  const double cpuBefore = childrenCpuSeconds();
  QElapsedTimer timer;
  timer.start();
  print.start(QStringLiteral(GUIAS_PRINT), arguments);
  if (!print.waitForFinished(600000) || print.exitCode() != 0) {
    std::fprintf(stderr, "guias-print failed: %s\n", print.readAllStandardError().constData());
    return false;
  }
  const std::vector<QByteArray> jobs = cups.waitForJobs(queue, before + way.jobs, 600000);
  way.seconds.push_back(timer.nsecsElapsed() / 1e9);
  way.cpuSeconds.push_back(childrenCpuSeconds() - cpuBefore);
  size_t labels = 0;
  for (size_t i = before; i < jobs.size(); ++i) labels += zplGraphics(jobs[i]).size();
  if (jobs.size() != before + way.jobs || labels != codeCount) {
    std::fprintf(stderr, "%s: %zu jobs with %zu labels reached the queue, not %zu with %d\n", way.name,
                 jobs.size() - before, labels, way.jobs, codeCount);
    return false;
  }
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
  if (!PrivateCups::available()) {
    std::fprintf(stderr, "cupsd is not installed\n");
    return 2;
  }
  PrivateCups cups;
  cups.addQueue(queue, QStringLiteral("drv:///sample.drv/zebra.ppd"), {QStringLiteral("Resolution=203dpi")});
  SqliteFixture db(items());
  const QString config = db.writeSettings(SqliteFixture::itemsInRowOrder());

  Way ways[] = {{"one job for the 100 codes", {}, 1, {}, {}},
                {"one job per code (--job-per-code)", {QStringLiteral("--job-per-code")}, codeCount, {}, {}}};
  std::printf("load average at the start: %s", qPrintable(QString::fromLatin1([] {
                QFile file(QStringLiteral("/proc/loadavg"));
                return file.open(QIODevice::ReadOnly) ? file.readLine() : QByteArray("?\n");
              }())));
  for (int run = 0; run < runs; ++run)
    for (Way& way : ways) {
      if (!runOnce(cups, config, way)) return 1;
      std::printf("  run %d, %-36s %6.2f s to the last byte (guias-print CPU %5.2f s)\n", run + 1, way.name,
                  way.seconds.back(), way.cpuSeconds.back());
      std::fflush(stdout);
    }
  std::printf("\n%d codes, one label each, to a 203 dpi ZPL queue (medians of %d runs):\n", codeCount, runs);
  for (const Way& way : ways)
    std::printf("  %-36s %6.2f s (min %.2f, max %.2f)\n", way.name, median(way.seconds),
                *std::min_element(way.seconds.begin(), way.seconds.end()),
                *std::max_element(way.seconds.begin(), way.seconds.end()));
  const double ratio = median(ways[0].seconds) / median(ways[1].seconds);
  std::printf("  one job ÷ job per code: %.2f (goal: ≤ 0.33)%s\n", ratio, ratio <= 1.0 / 3 ? "" : "   NOT MET");
  return 0;
}
