// 1,000 copies of one label to a 203 dpi ZPL label queue: how soon the first
// label's bytes, and the last, reach the printer. A private CUPS scheduler on
// loopback runs the label driver and hands each job to a listener of ours, as
// a network label printer would get it; the listener notes when the first and
// the last byte of each job come in.
//
// Timed, in turns so that every way meets the same load, each from its start:
//   - guias-print CODE --copies 1000 (one job of 1,000 pages, from the start
//     of the process: its start-up, the fill and the drawing included);
//   - the label designer's batch command writing the same label to a PDF,
//     then lp -n 1000 of that PDF (the printer makes the copies);
//   - lp -n 1000 of a one-page PDF of the same label written beforehand;
//   - the window: guias on a virtual display (xvfb-run), the queue the
//     default printer, with the probe library of bench/app loaded
//     (LD_PRELOAD): once the window has painted, the probe types 1000 into
//     the copies box and clicks "Imprimir" on the display with the X test
//     extension. Its times are from the click, and its CPU is guias's own
//     from the click until the window has the print back.
// Every job is checked at the listener: 1,000 label graphics for ours, one
// graphic and a print quantity of 1,000 for the peers.
//
// GUIAS_PRINT_EARLIER=PATH adds the same run of another guias-print build
// (an earlier commit's, say) beside ours.
//
// Before the runs, one probe: a raw queue's job whose document comes in two
// parts three seconds apart, to see whether the scheduler starts the job
// before its document is complete.
//
// usage: guias_copies_bench [RUNS]   (default 3 of each)
#include "tests/support/private_cups.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/zpl_graphics.h"

#include <sys/resource.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

using namespace guias;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int copies = 1000;
const QString queue = QStringLiteral("Zebra203");
const QString rawQueue = QStringLiteral("Raw");

const SqliteFixture::Row item = {QStringLiteral("A-1001"), QStringLiteral("TORNILLO HEXAGONAL 8 MM GALVANIZADO"),
                                 QStringLiteral("7501234567890")};

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QString loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readLine()).trimmed() : QStringLiteral("?");
}

// Runs Program with Arguments in Folder under Environment; false, said on stderr, when it fails.
bool run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
         const QString& folder = {}) {
  QProcess process;
  process.setProcessEnvironment(environment);
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(program, arguments);
  if (process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
    return true;
  std::fprintf(stderr, "%s failed: %s%s\n", qPrintable(program), process.readAllStandardError().constData(),
               qPrintable(process.errorString()));
  return false;
}

struct Way {
  const char* name;
  std::function<bool()> start;  // sends the job; false when it failed
  bool oneGraphic;              // the printer makes the copies (^PQ)
  std::vector<double> first, last, cpu;
  // Set by Start when the job's times run from a moment of its own (the click), not from Start.
  std::optional<Clock::time_point> origin = {};
  std::vector<double> cpuAfterClick = {};
};

// The probe's notes on stderr: "probe: <event> <seconds>".
std::map<QString, double> probeNotes(const QByteArray& output) {
  std::map<QString, double> notes;
  for (const QByteArray& line : output.split('\n')) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() == 3 && words[0] == "probe:") notes[QString::fromLatin1(words[1])] = words[2].toDouble();
  }
  return notes;
}

// guias on a virtual display with the probe loaded: the window prints Copies
// copies of its one item to the default printer at a click on "Imprimir".
// Sets Way's origin to the click, from the probe's monotonic clock.
bool printFromWindow(Way& way, const QProcessEnvironment& base) {
  QProcessEnvironment environment = base;
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the virtual display's own platform
  environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(GUIAS_PROBE));
  environment.insert(QStringLiteral("GUIAS_PROBE_COPIES"), QString::number(copies));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"),
                                             QStringLiteral("-screen 0 1280x1024x24"), QStringLiteral(GUIAS)});
  const bool ended =
      process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  const QByteArray err = process.readAllStandardError();
  const std::map<QString, double> notes = probeNotes(err);
  if (!ended || !notes.count(QStringLiteral("clicked")) || !notes.count(QStringLiteral("printed"))) {
    std::fprintf(stderr, "guias on xvfb-run did not print (exit %d):\n%s\n", process.exitCode(), err.constData());
    return false;
  }
  if (notes.count(QStringLiteral("in_process_click")))
    std::fprintf(stderr, "  (no X test extension: the click was sent to the button in the process)\n");
  way.origin = Clock::time_point(
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(notes.at(QStringLiteral("clicked")))));
  way.cpuAfterClick.push_back(notes.at(QStringLiteral("printed_cpu")) - notes.at(QStringLiteral("clicked_cpu")));
  return true;
}

// One run of Way: from its start until the listener holds the whole job.
bool runOnce(PrivateCups& cups, Way& way) {
  const size_t before = cups.received(queue).size();
  const double cpuBefore = childrenCpuSeconds();
  Clock::time_point start = Clock::now();
  if (!way.start()) return false;
  if (way.origin) start = *way.origin;
  const std::vector<QByteArray> jobs = cups.waitForJobs(queue, before + 1, 600000);
  way.cpu.push_back(childrenCpuSeconds() - cpuBefore);
  if (jobs.size() != before + 1) {
    std::fprintf(stderr, "%s: no job reached the printer\n%s\n", way.name, qPrintable(cups.log()));
    return false;
  }
  const JobArrival arrival = cups.arrivals(queue).back();
  way.first.push_back(secondsBetween(start, arrival.firstByte));
  way.last.push_back(secondsBetween(start, arrival.lastByte));
  const size_t graphics = zplGraphics(jobs.back()).size();
  const bool whole = way.oneGraphic ? graphics == 1 && jobs.back().contains("^PQ" + QByteArray::number(copies))
                                    : graphics == static_cast<size_t>(copies);
  if (!whole) {
    std::fprintf(stderr, "%s: the job holds %zu label graphics\n", way.name, graphics);
    return false;
  }
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A raw job whose document arrives in two parts seconds apart: when the
// printer gets its first byte, against when the second part was sent.
void probeStreaming(PrivateCups& cups, const QProcessEnvironment& environment) {
  QProcess lp;
  lp.setProcessEnvironment(environment);
  const Clock::time_point start = Clock::now();
  lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), rawQueue, QStringLiteral("-o"), QStringLiteral("raw")});
  lp.waitForStarted();
  lp.write("FIRST PART\n");
  lp.waitForBytesWritten();
  QThread::sleep(3);
  const double secondPart = secondsBetween(start, Clock::now());
  lp.write("SECOND PART\n");
  lp.closeWriteChannel();
  lp.waitForFinished(60000);
  if (cups.waitForJobs(rawQueue, 1, 60000).size() != 1) {
    std::printf("streaming probe: the raw job did not arrive\n");
    return;
  }
  const double firstByte = secondsBetween(start, cups.arrivals(rawQueue).back().firstByte);
  std::printf(
      "streaming probe: second part of the document sent at %.2f s, first byte at the printer %.2f s: "
      "the scheduler %s the job before its document is complete\n",
      secondPart, firstByte, firstByte < secondPart ? "starts" : "does not start");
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
  cups.addQueue(rawQueue);
  SqliteFixture db({item});
  QTemporaryDir work;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("GUIAS_CONFIG"), db.writeSettings(SqliteFixture::itemsInRowOrder()));
  environment.insert(QStringLiteral("CUPS_SERVER"), cups.server());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  std::printf("load average at the start: %s\n", qPrintable(loadAverage()));
  probeStreaming(cups, environment);

  // The peers' label: the designer's template merges items.csv from its folder.
  QFile csv(work.filePath(QStringLiteral("items.csv")));
  if (!csv.open(QIODevice::WriteOnly)) return 1;
  csv.write("ItemCode,ItemName,CodeBars\n" +
            QStringList{item[0].toString(), item[1].toString(), item[2].toString()}.join(u',').toUtf8() + "\n");
  csv.close();
  const QString onePage = work.filePath(QStringLiteral("label.pdf"));
  const QString peerPdf = work.filePath(QStringLiteral("peer.pdf"));
  if (!run(QStringLiteral(GUIAS_PRINT), {item[0].toString(), QStringLiteral("--pdf"), onePage}, environment)) return 1;
  const QString designer = QStandardPaths::findExecutable(QStringLiteral("glabels-3-batch"));
  const auto lpCopies = [&](const QString& pdf) {
    return run(QStringLiteral("lp"), {QStringLiteral("-d"), queue, QStringLiteral("-n"), QString::number(copies), pdf},
               environment);
  };

  const auto guiasPrint = [&](const QString& program) {
    return run(program,
               {item[0].toString(), QStringLiteral("--copies"), QString::number(copies), QStringLiteral("--printer"),
                queue, QStringLiteral("--quiet")},
               environment);
  };
  std::vector<Way> ways;
  ways.push_back(
      {"guias-print --copies 1000", [&] { return guiasPrint(QStringLiteral(GUIAS_PRINT)); }, false, {}, {}, {}});
  const QString earlier = qEnvironmentVariable("GUIAS_PRINT_EARLIER");
  if (!earlier.isEmpty())
    ways.push_back({"the same, GUIAS_PRINT_EARLIER", [&] { return guiasPrint(earlier); }, false, {}, {}, {}});
  if (!designer.isEmpty())
    ways.push_back({"glabels-3-batch + lp -n 1000",
                    [&] {
                      return run(designer, {QStringLiteral("-o"), peerPdf, QStringLiteral(GUIAS_TEMPLATE)}, environment,
                                 work.path()) &&
                             lpCopies(peerPdf);
                    },
                    true,
                    {},
                    {},
                    {}});
  else
    std::printf("glabels-3-batch is not installed: that peer is left out\n");
  ways.push_back({"lp -n 1000 of a one-page PDF", [&] { return lpCopies(onePage); }, true, {}, {}, {}});
  size_t window = 0;  // the window's way, when there is one
  if (!QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) {
    cups.setDefault(queue);
    window = ways.size();
    ways.push_back({"the window, from the click", nullptr, false, {}, {}, {}});
    ways.back().start = [&ways, window, &environment] { return printFromWindow(ways[window], environment); };
  } else {
    std::printf("xvfb-run is not installed: the window is left out\n");
  }

  for (int i = 0; i < runs; ++i)
    for (Way& way : ways) {
      if (!runOnce(cups, way)) return 1;
      std::printf("  run %d, %-30s first byte %6.2f s, last byte %6.2f s (CPU of its processes %5.2f s", i + 1,
                  way.name, way.first.back(), way.last.back(), way.cpu.back());
      if (!way.cpuAfterClick.empty()) std::printf("; guias's from the click %5.2f s", way.cpuAfterClick.back());
      std::printf(")\n");
      std::fflush(stdout);
    }
  std::printf("\n%d copies of one label to a 203 dpi ZPL queue, from the start (medians of %d runs):\n", copies, runs);
  for (const Way& way : ways)
    std::printf("  %-30s first byte %6.2f s (min %.2f, max %.2f), last byte %6.2f s\n", way.name, median(way.first),
                *std::min_element(way.first.begin(), way.first.end()),
                *std::max_element(way.first.begin(), way.first.end()), median(way.last));
  const double first = median(ways[0].first);
  std::printf("  guias-print's first byte: %.2f s (goal: <= 2 s)%s\n", first, first <= 2 ? "" : "   NOT MET");
  if (window) {
    const Way& way = ways[window];
    const double fromClick = median(way.first);
    std::printf(
        "  the window's first byte after the click: %.2f s (goal: <= 2 s)%s, last byte %.2f s, "
        "guias's CPU from the click %.2f s\n",
        fromClick, fromClick <= 2 ? "" : "   NOT MET", median(way.last), median(way.cpuAfterClick));
  }
  std::printf("load average at the end: %s\n", qPrintable(loadAverage()));
  return 0;
}
