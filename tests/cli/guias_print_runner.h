#pragma once

#include <QString>
#include <QStringList>

// One run of the real guias-print: its exit code (-1 when it crashed or had to
// be killed) and what it wrote.
struct TRun {
  int ExitCode = -1;
  QString Out, Err;
};

// Runs guias-print with Arguments, the settings at Config and, when given, the
// CUPS server CupsServer; no display, no GUIAS_PASSWORD from the caller.
TRun GuiasPrint(const QStringList& Arguments, const QString& Config, const QString& CupsServer = {});
