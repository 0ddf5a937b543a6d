#pragma once

#include <QByteArray>
#include <QString>

namespace guias {

class EventPump;

// What the scheduler at Server says of job Job, just queued on Queue: empty
// while it prints or once it has printed; otherwise why it does not, in the
// print service's own words: the printer's state message and reasons
// ("The printer may not exist or is unavailable at this time. (connecting-to-device)"),
// or the job's when the job was stopped; or, when the print service says
// nothing yet, that the queue's network printer takes no connection. A job
// is watched for a few seconds at most, the event pump (when given) turning
// meanwhile; a long job still printing then is taken to print.
QString stalledJobState(const QString& server, EventPump* pump, const QByteArray& queue, int job);

}  // namespace guias
