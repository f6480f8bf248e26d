// The engine's statements and locks on a database server, through its client library.
#include <libpq-fe.h>

#include <algorithm>
#include <optional>
#include <charconv>
#include <tuple>

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>
#include <QTime>

#include "platform/data/internal.h"

namespace plat::data {

namespace {
// Column types as the server numbers them (pg_type), for what the rows read back.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

struct Result {
  PGresult *r;
  ~Result() { PQclear(r); }
};

QString ServerMessage(const PGresult *res, PGconn *conn) {
  QString text = res ? QString::fromUtf8(PQresultErrorMessage(res)).trimmed() : QString();
  if (text.isEmpty() && conn) text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
  return text.isEmpty() ? QStringLiteral("error del servidor de datos") : text;
}

[[noreturn]] void Unreachable(PGconn *conn, const QString &table) {
  const QString why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
  throw DataError(err::ServerUnreachable,
                  QStringLiteral("No es posible comunicarse con el servidor de datos") +
                      (why.isEmpty() ? QString() : QStringLiteral(": ") + why),
                  table);
}

PGconn *Live(ServerConnection &c, const QString &table) { return LiveServer(c, table); }

bool Failed(ExecStatusType st) { return st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK; }

// A session whose answers were cut short is done with, even while its client library, which
// waits to read the end of a socket it could not write to, still calls it good.
bool Usable(const ServerConnection &c) { return c.conn && !c.lost && PQstatus(c.conn) == CONNECTION_OK; }

// The answer read after a record lock is good only for the statement that follows the lock.
void DropAhead(ServerConnection &c) {
  PQclear(c.ahead);
  c.ahead = nullptr;
  c.aheadFor = nullptr;
  c.aheadBinds.clear();
}

void DropPrefetched(ServerConnection &c) {
  for (const ServerConnection::Prefetched &p : c.prefetched) PQclear(p.res);
  c.prefetched.clear();
}

// A row written is read from the server again, and so is any look-up by key of its table (an
// insert's among them: the row inserted may be the one looked up).
void DropPrefetched(ServerConnection &c, const QString &table, const QVariantList &binds, bool insert = false) {
  if (c.prefetched.empty()) return;
  // A change or a delete names its row by its id, last; an insert names none.
  const qint64 id = insert || binds.isEmpty() ? -1 : binds.last().toLongLong();
  for (auto it = c.prefetched.begin(); it != c.prefetched.end();) {
    if ((it->id == id || it->id < 0) && it->table == table) {
      PQclear(it->res);
      it = c.prefetched.erase(it);
    } else {
      ++it;
    }
  }
}

// What was in the pipeline went with a lost session.
void Forget(ServerConnection &c) {
  if (c.waiting) c.waiting->dropWaiting();
  DropPrefetched(c);
  c.sent.clear();
  c.pipeline = false;
  c.readAfterLock = nullptr;
  DropAhead(c);
}

// A session made anew holds none of the last one's statements: each is prepared again at its next
// use, once, whether or not its preparation in the last one had failed.
void NewSession(ServerConnection &c) {
  ++c.session;
  c.snapshot.clear();
  c.unprepared.clear();
  c.stale = true;
}

void Enter(ServerConnection &c, PGconn *conn, const QString &table) {
  if (c.pipeline) return;
  if (!PQenterPipelineMode(conn)) Unreachable(conn, table);
  c.pipeline = true;
}

// The rows of an insert that wait go before whatever is sent next.
void SendWaiting(ServerConnection &c, PGconn *conn) {
  if (c.waiting) c.waiting->sendWaiting(conn);
}

// The statement just queued waits in the connection's buffer and goes with the rest at the next
// synchronization point: the server wakes once for them all rather than once for each. Its
// answer is read in its turn.
void Queued(ServerConnection &c, PGconn *conn, int queued, ServerConnection::Sent::Kind kind, const QString &table) {
  if (!queued) Unreachable(conn, table);
  c.sent.push_back({kind, table, {}, {}});
}

// Prepared in its turn in the pipeline: a statement that fails to prepare is told with the first
// failure, and one whose preparation the server skipped after an earlier failure is prepared
// again at its next use.
void QueuePrepare(ServerConnection &c, PGconn *conn, const QByteArray &name, const QByteArray &text,
                  const QString &table) {
  Enter(c, conn, table);
  Queued(c, conn, PQsendPrepare(conn, name.constData(), text.constData(), 0, nullptr),
         ServerConnection::Sent::Prepare, table);
  c.sent.back().prepared = name;
}

// The transaction's start and commit, prepared once per session as every other statement of a
// save is: sent as text, the server parsed both again at every save.
constexpr const char *kBegin = "tarsel_comenzar", *kCommit = "tarsel_confirmar";

void PrepareEnds(ServerConnection &c, PGconn *conn) {
  if (c.endsSession == c.session && !c.unprepared.contains(kBegin) && !c.unprepared.contains(kCommit)) return;
  c.unprepared.remove(kBegin);
  c.unprepared.remove(kCommit);
  QueuePrepare(c, conn, kBegin, "BEGIN", QString());
  QueuePrepare(c, conn, kCommit, "COMMIT", QString());
  c.endsSession = c.session;
}

// The commit, queued: the prepared one when this session has it.
int QueueCommit(ServerConnection &c, PGconn *conn) {
  if (c.endsSession == c.session && !c.unprepared.contains(kCommit))
    return PQsendQueryPrepared(conn, kCommit, 0, nullptr, nullptr, nullptr, 0);
  return PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
}

void SyncPoint(ServerConnection &c, PGconn *conn, const QString &table) {
  SendWaiting(c, conn);
  if (!PQpipelineSync(conn)) Unreachable(conn, table);
  c.sent.push_back({ServerConnection::Sent::Sync, table, {}, {}});
}

// Reads every answer the pipeline owes (it ends with a synchronization point) and leaves the
// pipeline. The awaited answers are handed back in order; the first failure of the others is
// thrown, or kept for the next statement when `quiet`.
std::vector<PGresult *> Drain(ServerConnection &c, const QString &table, bool quiet) {
  PGconn *conn = c.conn;
  std::vector<PGresult *> answers;
  std::shared_ptr<DataError> first;
  const auto note = [&](DataError e) {
    if (!first) first = std::make_shared<DataError>(std::move(e));
  };
  bool broken = false;
  for (const ServerConnection::Sent &s : c.sent) {
    PGresult *r = PQgetResult(conn);
    if (!r) {
      broken = true;
      break;
    }
    const ExecStatusType st = PQresultStatus(r);
    if (s.kind == ServerConnection::Sent::Sync) {
      PQclear(r);
      if (st != PGRES_PIPELINE_SYNC) {
        broken = true;
        break;
      }
      continue;
    }
    // A statement's answer ends with a null one.
    while (PGresult *more = PQgetResult(conn)) PQclear(more);
    if (PQstatus(conn) != CONNECTION_OK) {
      PQclear(r);
      broken = true;
      break;
    }
    if (s.kind == ServerConnection::Sent::Answer) {
      answers.push_back(r);
      continue;
    }
    if (s.kind == ServerConnection::Sent::Prepare && st != PGRES_COMMAND_OK) c.unprepared.insert(s.prepared);
    if (s.kind != ServerConnection::Sent::Quiet) {
      if (st == PGRES_PIPELINE_ABORTED) {
        // Skipped after an earlier failure, which is the one told.
        note(DataError(err::Other, QStringLiteral("El servidor dejó la instrucción sin hacer tras una falla"), s.table));
      } else if (Failed(st) && s.kind == ServerConnection::Sent::OneRow &&
                 qstrcmp(PQresultErrorField(r, PG_DIAG_SQLSTATE), "22012") == 0) {
        // No row to divide by: the update changed none.
        note(DataError(err::RecordDeleted, QStringLiteral("El registro fue eliminado por otro usuario"), s.table));
      } else if (Failed(st)) {
        try {
          ThrowServer(r, conn, s.table);
        } catch (const DataError &e) {
          note(e);
        }
      } else if (s.kind == ServerConnection::Sent::OneRow && QByteArray(PQcmdTuples(r)).toInt() == 0) {
        note(DataError(err::RecordDeleted, QStringLiteral("El registro fue eliminado por otro usuario"), s.table));
      } else if (s.kind == ServerConnection::Sent::Insert) {
        // The rows of one statement come back in the order they were given.
        for (int i = 0; i < int(s.ids.size()) && i < PQntuples(r); ++i)
          if (s.ids[size_t(i)]) *s.ids[size_t(i)] = QByteArray(PQgetvalue(r, i, 0)).toLongLong();
      }
    }
    PQclear(r);
  }
  if (broken || PQstatus(conn) != CONNECTION_OK) {
    for (PGresult *a : answers) PQclear(a);
    Forget(c);
    c.lost = true;
    // Outside a transaction the next statement makes the session anew.
    if (quiet) {
      if (c.transaction && !c.failure)
        c.failure = std::make_shared<DataError>(
            err::ServerUnreachable, QStringLiteral("No es posible comunicarse con el servidor de datos"), table);
      return {};
    }
    Unreachable(conn, table);
  }
  c.sent.clear();
  PQexitPipelineMode(conn);
  c.pipeline = false;
  c.transaction = PQtransactionStatus(conn) != PQTRANS_IDLE;
  if (first) {
    for (PGresult *a : answers) PQclear(a);
    // Kept for the rest of the transaction too: should the failure be caught on the way, what
    // follows tells it again rather than that the transaction was already failed.
    if (c.transaction && !c.failure) c.failure = first;
    if (!quiet) throw *first;
    return {};
  }
  return answers;
}

// The answer of a read of many rows by their ids (each row's id its first column), as the read of
// each row alone answers it: the row, or none for a row gone. Null for one that could not be made,
// whose row is then read on its own when it is asked for.
std::vector<PGresult *> RowsById(const PGresult *all, const std::vector<qint64> &ids) {
  QHash<qint64, int> at;
  for (int r = 0; r < PQntuples(all); ++r) at.insert(QByteArray(PQgetvalue(all, r, 0)).toLongLong(), r);
  std::vector<PGresult *> out;
  for (const qint64 id : ids) {
    PGresult *one = PQcopyResult(all, PG_COPYRES_ATTRS);
    const auto it = at.constFind(id);
    if (one && it != at.cend()) {
      for (int col = 0; col < PQnfields(all); ++col) {
        const bool null = PQgetisnull(all, *it, col);
        if (PQsetvalue(one, 0, col, null ? nullptr : PQgetvalue(all, *it, col), null ? -1 : PQgetlength(all, *it, col)))
          continue;
        PQclear(one);
        one = nullptr;
        break;
      }
    }
    out.push_back(one);
  }
  return out;
}

std::vector<qint64> IdsRead(const std::vector<ServerLocks::AheadRow> &asked, const ServerLocks::Reads &g) {
  std::vector<qint64> ids;
  for (size_t k = 0; k < g.count; ++k) ids.push_back(asked[g.first + k].id);
  return ids;
}

// Sends a statement after those in the pipeline and waits for its answer (and theirs).
PGresult *Await(ServerConnection &c, PGconn *conn, int queued, const QString &table) {
  Queued(c, conn, queued, ServerConnection::Sent::Answer, table);
  SyncPoint(c, conn, table);
  std::vector<PGresult *> answers = Drain(c, table, false);
  return answers.empty() ? nullptr : answers.front();
}
}  // namespace

void ServerSettle(ServerConnection &c, const QString &table, bool quiet) {
  if (!c.pipeline || !c.conn) return;
  try {
    SendWaiting(c, c.conn);
  } catch (const DataError &) {
    if (!quiet) throw;
  }
  if (c.sent.empty()) {
    PQexitPipelineMode(c.conn);
    c.pipeline = false;
    return;
  }
  try {
    if (c.sent.back().kind != ServerConnection::Sent::Sync) SyncPoint(c, c.conn, table);
  } catch (const DataError &) {
    if (!quiet) throw;
  }
  Drain(c, table, quiet);
}

QList<QByteArray> ServerLockStatements() {
  // Each on its own: a statement prepared among others carries all of their text with it into
  // the server's log.
  return {"PREPARE tarsel_escritor(bigint) AS SELECT pg_advisory_xact_lock($1)",
          "PREPARE tarsel_cerrojos(bigint[]) AS SELECT pg_try_advisory_xact_lock(k) FROM unnest($1) WITH ORDINALITY "
          "AS u(k, i) ORDER BY i",
          "PREPARE tarsel_soltar(bigint[], bigint[]) AS SELECT (SELECT count(pg_advisory_unlock(k)) FROM unnest($1) k), "
          "(SELECT count(pg_advisory_unlock_shared(k)) FROM unnest($2) k)",
          // The limit is set before the wait (a condition of a query without tables is evaluated
          // before its columns) and put back once the lock is given (the columns in their order).
          "PREPARE tarsel_esperar(bigint, text, text) AS SELECT pg_advisory_xact_lock($1), set_config('lock_timeout', "
          "$3, true) WHERE set_config('lock_timeout', $2, true) IS NOT NULL"};
}

void ServerBeginWriting(ServerConnection &c, qint64 key) {
  PGconn *conn = Live(c, QString());
  ++c.writes;
  DropAhead(c);
  DropPrefetched(c);
  c.failure.reset();
  const QByteArray k = QByteArray::number(key);
  const char *values[] = {k.constData()};
  try {
    Enter(c, conn, QString());
    SendWaiting(c, conn);
    c.transaction = true;
    PrepareEnds(c, conn);
    Queued(c, conn, PQsendQueryPrepared(conn, kBegin, 0, nullptr, nullptr, nullptr, 0), ServerConnection::Sent::Write,
           QString());
    Queued(c, conn, PQsendQueryPrepared(conn, "tarsel_escritor", 1, values, nullptr, nullptr, 0),
           ServerConnection::Sent::Write, QString());
    // Sent now: a transaction begun on a server that has gone away says so at once, and the
    // writer's lock is asked for while the save prepares its first rows.
    if (PQflush(conn) != 0 || !PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK) Unreachable(conn, QString());
  } catch (...) {
    // Nothing began: the session is looked at afresh by the next statement.
    c.transaction = false;
    c.endsSession = -1;
    Forget(c);
    throw;
  }
}

PGconn *LiveServer(ServerConnection &c, const QString &table) {
  if (!c.conn)
    throw DataError(err::NotOpen, QStringLiteral("La conexión con el servidor de datos ya fue cerrada"), table);
  PGconn *conn = c.conn;
  ++c.exchanges;
  if (c.renewing) return conn;
  // What was sent without waiting after a transaction (its locks let go) is read first.
  if (c.pipeline && !c.transaction) ServerSettle(c, table, true);
  // A server that went away closed the socket; reading what waits on it tells so before a
  // statement is sent into nothing.
  if (!c.transaction && Usable(c) && PQtransactionStatus(conn) == PQTRANS_IDLE) PQconsumeInput(conn);
  if (!Usable(c)) {
    // The transaction's writes went with the session: it can only fail, as a whole.
    if (c.transaction) Unreachable(conn, table);
    Forget(c);
    c.lost = false;
    c.reconnecting = false;
    PQreset(conn);
    if (PQstatus(conn) != CONNECTION_OK) Unreachable(conn, table);
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF) PQexitPipelineMode(conn);
    NewSession(c);
  }
  if (c.stale) {
    c.renewing = true;
    try {
      for (const QByteArray &sql : c.setup) {
        PGresult *res = PQexec(conn, sql.constData());
        const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK;
        PQclear(res);
        if (!ok) Unreachable(conn, table);
      }
      if (auto locks = c.locks.lock()) locks->retake();
    } catch (...) {
      c.renewing = false;
      throw;
    }
    c.renewing = false;
    c.stale = false;
  }
  return conn;
}

void ServerKeep(ServerConnection &c) {
  if (!c.conn || c.transaction || c.renewing) return;
  PGconn *conn = c.conn;
  if (c.reconnecting) {
    const PostgresPollingStatusType step = PQresetPoll(conn);
    if (step == PGRES_POLLING_READING || step == PGRES_POLLING_WRITING) return;
    c.reconnecting = false;
    if (step != PGRES_POLLING_OK || PQstatus(conn) != CONNECTION_OK) return;  // still down: asked again
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF) PQexitPipelineMode(conn);
    NewSession(c);
    LiveServer(c, QString());  // the session's setting, the presence and the tables' locks
    return;
  }
  // What was sent without waiting after a transaction is read first, as before any statement.
  if (c.pipeline) ServerSettle(c, QString(), true);
  if (Usable(c) && PQtransactionStatus(conn) == PQTRANS_IDLE) PQconsumeInput(conn);
  if (Usable(c)) {
    if (c.stale) LiveServer(c, QString());  // made anew, its presence not given then
    return;
  }
  Forget(c);
  c.lost = false;
  if (PQresetStart(conn)) c.reconnecting = true;
}

int ClassifyServer(const QString &state) {
  if (state == QLatin1String("23505")) return err::KeyViolation;
  if (state == QLatin1String("42P01")) return err::NoSuchFile;
  // Waiting longer than the session allows for a lock, a deadlock, or a cancelled wait.
  if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001") ||
      state == QLatin1String("57014"))
    return err::Busy;
  if (state == QLatin1String("42501")) return err::NoAccess;
  // The server's disk is full (disk_full), or it takes no writes (read_only_sql_transaction).
  if (state == QLatin1String("53100")) return err::DiskFull;
  if (state == QLatin1String("25006")) return err::ReadOnly;
  // The connection failed, or the server is going down: the server cannot be reached.
  if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))) return err::ServerUnreachable;
  if (state.isEmpty()) return err::BadPath;
  if (state.startsWith(QLatin1String("XX"))) return err::FileDamaged;
  return err::Other;
}

void ThrowServer(const PGresult *res, PGconn *conn, const QString &table) {
  const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
  // No state: the client library failed, not the server; a write into a closed socket says so
  // before the connection is marked as lost.
  if (conn && (PQstatus(conn) != CONNECTION_OK || !state)) Unreachable(conn, table);
  throw DataError(ClassifyServer(state ? QString::fromLatin1(state) : QString()), ServerMessage(res, conn), table);
}

void ServerExec(ServerConnection &c, const QString &sql, const QString &table) {
  ++c.writes;
  const bool commit = sql == QLatin1String("COMMIT");
  const bool rollback = sql == QLatin1String("ROLLBACK");
  const bool ends = commit || rollback;
  if (ends && c.transaction && c.conn && !Usable(c)) {
    // The server dropped the transaction with the session: nothing of it was kept.
    c.transaction = false;
    Forget(c);
    c.failure.reset();
    if (rollback) return;
    Unreachable(c.conn, table);
  }
  DropAhead(c);
  if (ends) DropPrefetched(c);
  if (rollback || sql.startsWith(QLatin1String("ROLLBACK TO"))) {
    // Whatever the pipeline still owes is undone with the rest (a failure found now came after
    // the savepoint: its statement heard of any earlier one).
    ServerSettle(c, table, true);
    c.failure.reset();
  } else if (c.failure && c.transaction) {
    throw DataError(*c.failure);
  }
  PGconn *conn = Live(c, table);
  // The commit goes after the writes sent without waiting, and answers with them; anything else
  // waits for them first.
  if (!commit) ServerSettle(c, table);
  if (c.failure && c.transaction && !rollback) throw DataError(*c.failure);
  if (c.pipeline) SendWaiting(c, conn);
  Result res{c.pipeline ? Await(c, conn, QueueCommit(c, conn), table) : PQexec(conn, sql.toUtf8().constData())};
  if (PQstatus(conn) == CONNECTION_OK) c.transaction = PQtransactionStatus(conn) != PQTRANS_IDLE;
  if (ends && PQresultStatus(res.r) == PGRES_FATAL_ERROR) c.transaction = false;
  const ExecStatusType st = PQresultStatus(res.r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) ThrowServer(res.r, conn, table);
  // A transaction that had failed is rolled back by its COMMIT, and says so only in its tag.
  if (commit && qstrcmp(PQcmdStatus(res.r), "COMMIT") != 0)
    throw DataError(err::Other, QStringLiteral("El servidor de datos revirtió la transacción"), table);
  c.changes = QByteArray(PQcmdTuples(res.r)).toInt();
}

void ServerCommit(Folder &f) {
  ServerConnection &c = *f.server;
  ServerLocks &locks = *f.serverLocks;
  ++c.writes;
  DropPrefetched(c);
  locks.beginBatch();
  {
    auto held = std::move(f.heldUntilCommit);
    f.heldUntilCommit.clear();
  }
  auto batch = std::move(locks.batch_);
  locks.batch_.clear();
  locks.batching_ = false;
  // They go once the transaction has ended, however it ends.
  const auto later = [&] { locks.pending_.insert(locks.pending_.end(), batch.begin(), batch.end()); };
  if (batch.empty() || !Usable(c) || c.failure) {
    later();
    ServerExec(c, QStringLiteral("COMMIT"));
    return;
  }
  PGconn *conn = Live(c, QString());
  DropAhead(c);
  QByteArray exclusive = "{", shared = "{";
  for (const auto &[offset, isExclusive] : batch) {
    QByteArray &list = isExclusive ? exclusive : shared;
    if (list.size() > 1) list += ',';
    list += QByteArray::number(offset ^ locks.salt_);
  }
  exclusive += '}';
  shared += '}';
  const char *values[] = {exclusive.constData(), shared.constData()};
  // The record locks go right behind the commit, in the same exchange.
  std::vector<PGresult *> answers;
  try {
    Enter(c, conn, QString());
    SendWaiting(c, conn);
    Queued(c, conn, QueueCommit(c, conn), ServerConnection::Sent::Answer, QString());
    Queued(c, conn, PQsendQueryPrepared(conn, "tarsel_soltar", 2, values, nullptr, nullptr, 0),
           ServerConnection::Sent::Answer, QString());
    SyncPoint(c, conn, QString());
    answers = Drain(c, QString(), false);
  } catch (...) {
    later();
    throw;
  }
  Result commit{answers.size() > 0 ? answers[0] : nullptr};
  Result unlocked{answers.size() > 1 ? answers[1] : nullptr};
  if (PQresultStatus(unlocked.r) != PGRES_TUPLES_OK) later();
  if (Failed(PQresultStatus(commit.r))) {
    c.transaction = false;
    ThrowServer(commit.r, conn, QString());
  }
  // A transaction that had failed is rolled back by its COMMIT, and says so only in its tag.
  if (qstrcmp(PQcmdStatus(commit.r), "COMMIT") != 0)
    throw DataError(err::Other, QStringLiteral("El servidor de datos revirtió la transacción"));
}

QString ServerPlaceholders(const QString &sql, int *count) {
  QString out;
  out.reserve(sql.size() + 16);
  int n = 0;
  QChar quote;
  for (const QChar ch : sql) {
    if (!quote.isNull()) {
      if (ch == quote) quote = QChar();
      out += ch;
    } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
      quote = ch;
      out += ch;
    } else if (ch == QLatin1Char('?')) {
      out += QLatin1Char('$') + QString::number(++n);
    } else {
      out += ch;
    }
  }
  if (count) *count = n;
  return out;
}

// ---- statements -------------------------------------------------------------------------------

ServerStatement::ServerStatement(std::shared_ptr<ServerConnection> conn, const QString &sql)
    : conn_(std::move(conn)) {
  PGconn *c = Live(*conn_, QString());
  text_ = ServerPlaceholders(sql, &params_).toUtf8();
  name_ = "tarsel_" + QByteArray::number(++conn_->statements);
  together_ = !rowsText(2).isEmpty();
  snapshotted_ = text_.contains(kServerReadSnapshot);
  byIds_ = !idsText().isEmpty();
  prepare(c, QString());
}

void ServerStatement::prepare(PGconn *c, const QString &table) {
  // Inside a transaction it goes ahead of its first use without a wait of its own: a save's
  // statements prepared one by one made the first save of a station wait once for each.
  if (conn_->transaction) {
    QueuePrepare(*conn_, c, name_, text_, table);
    session_ = conn_->session;
    return;
  }
  // Once per session: what the pipeline owes is read first (a statement prepared after a failure
  // in it would not be there).
  ServerSettle(*conn_, table);
  Result res{PQprepare(c, name_.constData(), text_.constData(), 0, nullptr)};
  if (PQresultStatus(res.r) != PGRES_COMMAND_OK) ThrowServer(res.r, c, table);
  session_ = conn_->session;
}

bool ServerStatement::unprepared() { return session_ != conn_->session || conn_->unprepared.remove(name_); }

ServerStatement::~ServerStatement() {
  // Rows still waiting belong to the transaction: they go, or the transaction cannot commit.
  if (conn_->waiting == this) {
    try {
      if (!Usable(*conn_)) throw DataError(err::ServerUnreachable, QStringLiteral("Sin conexión con el servidor"));
      sendWaiting(conn_->conn);
    } catch (const DataError &e) {
      dropWaiting();
      if (!conn_->failure) conn_->failure = std::make_shared<DataError>(e);
    }
  }
  done();
  if (conn_->readAfterLock == this) conn_->readAfterLock = nullptr;
  if (conn_->aheadFor == this) DropAhead(*conn_);
  for (auto it = conn_->prefetched.begin(); it != conn_->prefetched.end();) {
    if (it->read == this) {
      PQclear(it->res);
      it = conn_->prefetched.erase(it);
    } else {
      ++it;
    }
  }
  // The name is freed for the rest of the session; a closed or lost session took it along (and
  // one in the middle of a pipeline keeps it, unused).
  if (Usable(*conn_) && session_ == conn_->session && !conn_->pipeline) {
    PQclear(PQexec(conn_->conn, ("DEALLOCATE " + name_).constData()));
    if (checkedSession_ == conn_->session) PQclear(PQexec(conn_->conn, ("DEALLOCATE " + name_ + "_1").constData()));
    for (const auto &[rows, session] : rowsSession_)
      if (session == conn_->session) PQclear(PQexec(conn_->conn, ("DEALLOCATE " + rowsName(rows)).constData()));
    if (idsSession_ == conn_->session) PQclear(PQexec(conn_->conn, ("DEALLOCATE " + name_ + "_ids").constData()));
  }
}

// Values go in their text form, which the server reads as the column's type; a blob goes as
// bytes. Dates and times go as the engine stores them.
ServerStatement::Values ServerStatement::values(const QVariantList &binds) const {
  Values out;
  out.texts.resize(size_t(binds.size()));
  out.values.assign(size_t(binds.size()), nullptr);
  out.lengths.assign(size_t(binds.size()), 0);
  out.formats.assign(size_t(binds.size()), 0);
  // A row's numbers and plain texts (most of what a save sends) are written into one buffer
  // reserved for all of them, instead of an array each; each ends in a zero byte, as the client
  // library reads a text up to it.
  constexpr size_t kNumberRoom = 32;
  size_t room = 0;
  for (const QVariant &v : binds) {
    const int tid = v.typeId();
    if (tid == QMetaType::QString) room += size_t(static_cast<const QString *>(v.constData())->size()) + 1;
    else if (tid == QMetaType::Double || tid == QMetaType::Float || tid == QMetaType::LongLong || tid == QMetaType::Int)
      room += kNumberRoom;
  }
  out.plain.reserve(room);
  auto place = [&](size_t i, size_t at) {
    out.values[i] = out.plain.data() + at;
    out.lengths[i] = int(out.plain.size() - at);
    out.plain.push_back('\0');
  };
  for (int i = 0; i < binds.size(); ++i) {
    const QVariant &v = binds[i];
    if (v.isNull()) continue;
    const size_t at = out.plain.size();
    auto number = [&](auto x) {
      out.plain.resize(at + kNumberRoom);
      const std::to_chars_result r = std::to_chars(out.plain.data() + at, out.plain.data() + at + kNumberRoom, x);
      out.plain.resize(size_t(r.ptr - out.plain.data()));
      place(size_t(i), at);
    };
    // A real number goes as the shortest text that reads back as the same number: the server's
    // reading gives it to the last bit, and writing it is a small fraction of writing 17 digits.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
      number(v.toDouble());
      continue;
    }
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {  // row ids, orders, warehouses
      number(v.toLongLong());
      continue;
    }
    if (v.typeId() == QMetaType::QString) {
      const QString &s = *static_cast<const QString *>(v.constData());
      if (s.isNull()) continue;  // goes as null, as the embedded engine binds it
      const char16_t *u = reinterpret_cast<const char16_t *>(s.utf16());
      const size_t n = size_t(s.size());
      if (std::all_of(u, u + n, [](char16_t c) { return c < 0x80; })) {
        out.plain.insert(out.plain.end(), u, u + n);
        place(size_t(i), at);
        continue;
      }
    }
    QByteArray &t = out.texts[size_t(i)];
    switch (v.typeId()) {
      case QMetaType::QByteArray:
        t = v.toByteArray();
        out.formats[size_t(i)] = 1;
        break;
      case QMetaType::Bool: t = v.toBool() ? "1" : "0"; break;
      case QMetaType::QDate: t = v.toDate().toString(Qt::ISODate).toUtf8(); break;
      case QMetaType::QTime: t = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8(); break;
      case QMetaType::QDateTime: t = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8(); break;
      default: t = v.toString().toUtf8();
    }
    // A string that is null after all (an invalid date) goes as null, as the embedded engine binds it.
    if (t.isNull() && out.formats[size_t(i)] == 0) continue;
    out.values[size_t(i)] = t.constData();
    out.lengths[size_t(i)] = int(t.size());
  }
  return out;
}

int ServerStatement::sendOn(PGconn *c, const Values &v) const {
  return PQsendQueryPrepared(c, name_.constData(), int(v.values.size()), v.values.data(), v.lengths.data(),
                             v.formats.data(), 0);
}

bool ServerStatement::start(const QVariantList &binds, const QString &table) {
  done();
  // Read already, right after the lock that guards it.
  PGresult *ahead = nullptr;
  if (conn_->ahead && conn_->aheadFor == this && conn_->aheadBinds == binds) {
    ahead = conn_->ahead;
    conn_->ahead = nullptr;
  }
  for (auto it = conn_->prefetched.begin(); !ahead && it != conn_->prefetched.end(); ++it) {
    if (it->read == this && it->binds == binds) {
      ahead = it->res;
      conn_->prefetched.erase(it);
      break;
    }
  }
  if (!ahead && !text_.startsWith("SELECT")) DropPrefetched(*conn_, table, binds);
  res_ = ahead;  // freed by done() whatever happens next
  DropAhead(*conn_);
  conn_->readAfterLock = nullptr;
  PGconn *c = Live(*conn_, table);
  checkBinds(binds, table);
  if (!text_.startsWith("SELECT")) ++conn_->writes;
  ExecStatusType st;
  if (!ahead) {
    if (conn_->failure && conn_->transaction) throw DataError(*conn_->failure);
    // Prepared in a session that was lost since: prepared again in the new one.
    if (unprepared()) prepare(c, table);
    const Values v = values(binds);
    if (conn_->pipeline) SendWaiting(*conn_, c);
    res_ = conn_->pipeline ? Await(*conn_, c, sendOn(c, v), table)
                           : PQexecPrepared(c, name_.constData(), int(binds.size()), v.values.data(),
                                            v.lengths.data(), v.formats.data(), 0);
    st = PQresultStatus(res_);
    // A table made anew (by this station or another) with other columns leaves the plan kept for
    // its statement unusable: outside a transaction it is prepared again and run once more.
    if (st == PGRES_FATAL_ERROR && PQtransactionStatus(c) == PQTRANS_IDLE) {
      const char *state = PQresultErrorField(res_, PG_DIAG_SQLSTATE);
      if (state && qstrcmp(state, "0A000") == 0) {
        PQclear(res_);
        res_ = nullptr;
        PQclear(PQexec(c, ("DEALLOCATE " + name_).constData()));
        Result again{PQprepare(c, name_.constData(), text_.constData(), 0, nullptr)};
        if (PQresultStatus(again.r) != PGRES_COMMAND_OK) ThrowServer(again.r, c, table);
        res_ = PQexecPrepared(c, name_.constData(), int(binds.size()), v.values.data(), v.lengths.data(),
                              v.formats.data(), 0);
      }
    }
  }
  st = PQresultStatus(res_);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    PGresult *failed = res_;
    res_ = nullptr;
    Result hold{failed};
    ThrowServer(failed, c, table);
  }
  conn_->changes = QByteArray(PQcmdTuples(res_)).toInt();
  row_ = 0;
  // Rows this exchange read (not rows read ahead in an earlier one): the session's last snapshot.
  if (snapshotted_ && !ahead && PQntuples(res_) > 0) {
    conn_->snapshot = QByteArray(PQgetvalue(res_, 0, PQnfields(res_) - 1));
    conn_->snapshotAt = conn_->exchanges;
  }
  // An insert gives back the row id it was given (INSERT ... RETURNING).
  if (st == PGRES_TUPLES_OK && PQntuples(res_) > 0 && qstrncmp(PQcmdStatus(res_), "INSERT", 6) == 0)
    conn_->lastId = integer(0);
  return row_ < PQntuples(res_);
}

void ServerStatement::checkBinds(const QVariantList &binds, const QString &table) const {
  if (binds.size() != params_)
    throw DataError(err::Other, QStringLiteral("Parámetros: %1 esperados, %2 dados").arg(params_).arg(binds.size()),
                    table);
}

bool ServerStatement::send(const QVariantList &binds, const QString &table, bool oneRow) {
  return queue(binds, table, oneRow ? ServerConnection::Sent::OneRow : ServerConnection::Sent::Write, nullptr);
}

std::shared_ptr<const qint64> ServerStatement::sendInsert(const QVariantList &binds, const QString &table) {
  auto id = std::make_shared<qint64>(0);
  if (!queue(binds, table, ServerConnection::Sent::Insert, id)) return nullptr;
  return id;
}

bool ServerStatement::queue(const QVariantList &binds, const QString &table, int kind, std::shared_ptr<qint64> id) {
  if (!conn_->transaction || !conn_->conn) return false;
  ++conn_->writes;
  done();
  DropAhead(*conn_);
  conn_->readAfterLock = nullptr;
  PGconn *c = Live(*conn_, table);
  checkBinds(binds, table);
  if (conn_->failure) throw DataError(*conn_->failure);
  DropPrefetched(*conn_, table, binds, kind == ServerConnection::Sent::Insert);
  if (unprepared()) prepare(c, table);
  Values v = values(binds);
  if ((kind == ServerConnection::Sent::Insert || kind == ServerConnection::Sent::OneRow) && together_) {
    // A document's lines, and the stock of the products they move, go to the server together:
    // one statement for many rows costs the server little more than one for a single row.
    Enter(*conn_, c, table);
    // A row changed twice goes in two statements, the second after the first.
    const bool again = kind == ServerConnection::Sent::OneRow &&
                       std::any_of(waiting_.begin(), waiting_.end(), [&](const Values &w) {
                         return w.value(w.values.size() - 1) == v.value(v.values.size() - 1);
                       });
    if (conn_->waiting != this || waitingTable_ != table || again) SendWaiting(*conn_, c);
    conn_->waiting = this;
    waitingTable_ = table;
    waiting_.push_back(std::move(v));
    waitingIds_.push_back(std::move(id));
    if (int(waiting_.size()) >= kRowsTogether) sendWaiting(c);
    return true;
  } else if (kind == ServerConnection::Sent::OneRow) {
    sendChecked(c, v, table);
  } else {
    Enter(*conn_, c, table);
    SendWaiting(*conn_, c);
    Queued(*conn_, c, sendOn(c, v), ServerConnection::Sent::Kind(kind), table);
  }
  if (id) conn_->sent.back().ids.push_back(std::move(id));
  // The server's answers are not left to pile up without end.
  if (conn_->sent.size() >= 200) ServerSettle(*conn_, table);
  return true;
}

// The read of one row by its id, for many ids at once: empty when the statement is not a read of
// one row by the column it gives first.
QByteArray ServerStatement::idsText() const {
  static const QByteArray select = "SELECT ";
  const qsizetype comma = text_.indexOf(", ");
  if (params_ != 1 || !text_.startsWith(select) || comma < 0) return {};
  const QByteArray id = text_.mid(select.size(), comma - select.size());
  const QByteArray where = " WHERE " + id + " = $1";
  if (!text_.endsWith(where)) return {};
  return text_.left(text_.size() - where.size()) + " WHERE " + id + " = ANY(CAST($1 AS bigint[]))";
}

int ServerStatement::sendIds(PGconn *c, const std::vector<qint64> &ids, const QString &table) {
  const QByteArray name = name_ + "_ids";
  if (idsSession_ != conn_->session || conn_->unprepared.remove(name)) {
    QueuePrepare(*conn_, c, name, idsText(), table);
    idsSession_ = conn_->session;
  }
  QByteArray list = "{";
  for (const qint64 id : ids) {
    if (list.size() > 1) list += ',';
    list += QByteArray::number(id);
  }
  list += '}';
  const char *values[] = {list.constData()};
  return PQsendQueryPrepared(c, name.constData(), 1, values, nullptr, nullptr, 0);
}

QByteArray ServerStatement::rowsName(int rows) const { return name_ + "_v" + QByteArray::number(rows); }

// The statement for `rows` rows at once: the values of each row after those of the one before,
// numbered on. Empty when the statement is not a plain insert of one row of values.
QByteArray ServerStatement::rowsText(int rows) const {
  if (text_.startsWith("UPDATE ")) return updateRowsText(rows);
  static const QByteArray values = " VALUES (", returning = ") RETURNING ";
  const qsizetype open = text_.indexOf(values), close = text_.lastIndexOf(returning);
  if (!text_.startsWith("INSERT INTO ") || open < 0 || close < open || text_.contains("tarsel_autoinc")) return {};
  const QByteArray one = text_.mid(open + values.size(), close - open - values.size());
  QByteArray out = text_.left(open + values.size() - 1);
  for (int r = 0; r < rows; ++r) {
    out += r ? ", (" : "(";
    // The row's own "$n" become those of its place; the values hold nothing else with a "$".
    for (qsizetype i = 0; i < one.size(); ++i) {
      if (one[i] != '$') {
        out += one[i];
        continue;
      }
      qsizetype j = i + 1;
      while (j < one.size() && one[j] >= '0' && one[j] <= '9') ++j;
      out += '$' + QByteArray::number(one.mid(i + 1, j - i - 1).toInt() + r * params_);
      i = j - 1;
    }
    out += ')';
  }
  return out + text_.mid(close + 1);
}

// The change of `rows` rows at once, each with its values after those of the one before, numbered
// on: failing on the server, as one row's change does, when any of them is gone. Empty when the
// statement is not a plain change of one row by its id with every value cast to its type.
QByteArray ServerStatement::updateRowsText(int rows) const {
  static const QByteArray set = " SET ", where = " WHERE ", cast = " = CAST($";
  const qsizetype at = text_.indexOf(set), end = text_.lastIndexOf(where);
  if (at < 0 || end < at) return {};
  // Each change is `"column" = CAST($n AS type)`, numbered from 1 in order, the row's id last.
  QList<QByteArray> columns, types;
  const QByteArray changes = text_.mid(at + set.size(), end - at - set.size()) + ", ";
  for (qsizetype i = 0; i < changes.size();) {
    const qsizetype eq = changes.indexOf(cast, i), stop = changes.indexOf(")", eq), as = changes.indexOf(" AS ", eq);
    if (eq < 0 || stop < 0 || as < 0 || as > stop || changes.mid(stop, 3) != "), ") return {};
    if (changes.mid(eq + cast.size(), as - eq - cast.size()) != QByteArray::number(columns.size() + 1)) return {};
    columns << changes.mid(i, eq - i);
    types << changes.mid(as + 4, stop - as - 4);
    i = stop + 3;
  }
  const QByteArray id = text_.mid(end + where.size());
  const qsizetype idCast = id.indexOf(cast);
  if (idCast < 0 || id.mid(idCast) != cast + QByteArray::number(columns.size() + 1) + " AS bigint)" ||
      params_ != columns.size() + 1)
    return {};
  QByteArray out = "WITH v AS (VALUES ";
  for (int r = 0; r < rows; ++r) {
    out += r ? ", (" : "(";
    for (int k = 0; k <= columns.size(); ++k) {
      out += k ? ", CAST($" : "CAST($";
      out += QByteArray::number(r * params_ + k + 1) + " AS " + (k < columns.size() ? types[k] : "bigint") + ')';
    }
    out += ')';
  }
  out += "), cambiadas AS (" + text_.left(at + set.size());
  for (int k = 0; k < columns.size(); ++k) out += (k ? ", " : "") + columns[k] + " = v.column" + QByteArray::number(k + 1);
  out += " FROM v" + where + id.left(idCast) + " = v.column" + QByteArray::number(columns.size() + 1);
  return out + " RETURNING 1) SELECT 1 / (count(*) = " + QByteArray::number(rows) + ")::int FROM cambiadas";
}

void ServerStatement::sendWaiting(pg_conn *c) {
  if (conn_->waiting == this) conn_->waiting = nullptr;
  std::vector<Values> rows = std::move(waiting_);
  std::vector<std::shared_ptr<qint64>> ids = std::move(waitingIds_);
  waiting_.clear();
  waitingIds_.clear();
  // A statement takes at most 65535 values.
  const int most = std::clamp(65535 / std::max(params_, 1), 1, kRowsTogether);
  const bool update = text_.startsWith("UPDATE ");
  for (size_t first = 0; first < rows.size();) {
    const int n = int(std::min(rows.size() - first, size_t(most)));
    if (update && n == 1) {
      sendChecked(c, rows[first], waitingTable_);
      ++first;
      continue;
    }
    QByteArray name = name_;
    if (n > 1) {
      name = rowsName(n);
      const auto [at, made] = rowsSession_.try_emplace(n, conn_->session);
      if (made || at->second != conn_->session || conn_->unprepared.remove(name)) {
        QueuePrepare(*conn_, c, name, rowsText(n), waitingTable_);
        at->second = conn_->session;
      }
    }
    std::vector<const char *> values;
    std::vector<int> lengths, formats;
    for (int r = 0; r < n; ++r) {
      const Values &v = rows[first + size_t(r)];
      values.insert(values.end(), v.values.begin(), v.values.end());
      lengths.insert(lengths.end(), v.lengths.begin(), v.lengths.end());
      formats.insert(formats.end(), v.formats.begin(), v.formats.end());
    }
    Queued(*conn_, c,
           PQsendQueryPrepared(c, name.constData(), int(values.size()), values.data(), lengths.data(), formats.data(), 0),
           update ? ServerConnection::Sent::OneRow : ServerConnection::Sent::Insert, waitingTable_);
    if (!update) conn_->sent.back().ids.assign(ids.begin() + qsizetype(first), ids.begin() + qsizetype(first) + n);
    first += size_t(n);
  }
  // They go with the rest at the next point where the server must answer, in one write: sent at
  // once, each woke the server for a few rows, which on a busy machine took the processor from
  // the program while it prepared the rest, and the save took longer for it.
}

void ServerStatement::sendChecked(pg_conn *c, const Values &v, const QString &table) {
  // A change that must change its row fails on the server when it changes none, so that the
  // commit sent behind it can never keep the rest of the transaction.
  const QByteArray checked = name_ + "_1";
  if (checkedSession_ != conn_->session || conn_->unprepared.remove(checked)) {
    QueuePrepare(*conn_, c, checked, "WITH cambiadas AS (" + text_ + " RETURNING 1) SELECT 1 / count(*) FROM cambiadas",
                 table);
    checkedSession_ = conn_->session;
  }
  Enter(*conn_, c, table);
  SendWaiting(*conn_, c);
  Queued(*conn_, c,
         PQsendQueryPrepared(c, checked.constData(), int(v.values.size()), v.values.data(), v.lengths.data(),
                             v.formats.data(), 0),
         ServerConnection::Sent::OneRow, table);
  // It waits in the buffer with the rows before it (sendWaiting).
}

void ServerStatement::dropWaiting() {
  if (conn_->waiting == this) conn_->waiting = nullptr;
  waiting_.clear();
  waitingIds_.clear();
}

bool ServerStatement::next(const QString &) {
  if (!res_) return false;
  ++row_;
  return row_ < PQntuples(res_);
}

void ServerStatement::done() {
  PQclear(res_);
  res_ = nullptr;
  row_ = 0;
}

int ServerStatement::columns() const { return res_ ? PQnfields(res_) : 0; }

bool ServerStatement::isNull(int column) const { return !res_ || PQgetisnull(res_, row_, column); }

QString ServerStatement::text() const { return QString::fromUtf8(text_); }

qint64 ServerStatement::integer(int column) const {
  if (isNull(column)) return 0;
  const char *v = PQgetvalue(res_, row_, column);
  if (PQftype(res_, column) == kBool) return v[0] == 't' ? 1 : 0;
  bool ok = false;
  const qint64 n = QByteArray(v).toLongLong(&ok);
  return ok ? n : qint64(QByteArray(v).toDouble());
}

QVariant ServerStatement::value(int column) const {
  if (isNull(column)) return QVariant(QMetaType::fromType<QString>());
  const char *v = PQgetvalue(res_, row_, column);
  const int len = PQgetlength(res_, row_, column);
  switch (PQftype(res_, column)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kBool: return QVariant(integer(column));
    case kFloat4:
    case kFloat8:
    case kNumeric: return QVariant(QByteArray(v, len).toDouble());
    case kBytea: {
      size_t n = 0;
      unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &n);
      QByteArray out(reinterpret_cast<const char *>(raw), qsizetype(n));
      PQfreemem(raw);
      return QVariant(out);
    }
    default: return QVariant(QString::fromUtf8(v, len));
  }
}

// ---- locks ------------------------------------------------------------------------------------

std::pair<PGresult *, PGresult *> ServerLocks::askWithRead(PGconn *c, const char *sql, int n,
                                                           const char *const *values, ServerStatement *read,
                                                           const QVariantList &readBinds) {
  Enter(*conn_, c, QString());
  SendWaiting(*conn_, c);
  Queued(*conn_, c, PQsendQueryParams(c, sql, n, nullptr, values, nullptr, nullptr, 0), ServerConnection::Sent::Answer,
         QString());
  if (read) {
    const ServerStatement::Values v = read->values(readBinds);
    Queued(*conn_, c, read->sendOn(c, v), ServerConnection::Sent::Answer, QString());
  }
  SyncPoint(*conn_, c, QString());
  std::vector<PGresult *> answers = Drain(*conn_, QString(), false);
  PGresult *lock = answers.empty() ? nullptr : answers[0];
  PGresult *row = answers.size() > 1 ? answers[1] : nullptr;
  for (size_t i = 2; i < answers.size(); ++i) PQclear(answers[i]);
  return {lock, row};
}

void ServerLocks::keepAhead(ServerStatement *read, const QVariantList &readBinds, PGresult *&answer) {
  if (!read || !answer) return;
  conn_->ahead = answer;
  answer = nullptr;
  conn_->aheadFor = read;
  conn_->aheadBinds = readBinds;
}

std::unique_ptr<FileLock> ServerLocks::tryLock(qint64 offset, bool exclusive) {
  // The read meant to follow this lock, if it is this one.
  ServerStatement *read = conn_->readAfterLock;
  const QVariantList readBinds = std::move(conn_->readAfterLockBinds);
  if (!exclusive || conn_->readAfterLockOffset != offset) read = nullptr;
  conn_->readAfterLock = nullptr;
  conn_->readAfterLockBinds.clear();
  DropAhead(*conn_);
  // First, as a lost session made anew changes what is held.
  PGconn *c = Live(*conn_, QString());
  if (conn_->failure && conn_->transaction) throw DataError(*conn_->failure);
  Held &h = held_[offset];
  const bool conflict = exclusive ? (h.exclusive || h.shared > 0 || h.ofOthers) : h.exclusive;
  if (conflict) return nullptr;
  // Held exclusively of other programs by this process: the entry and its holding stay as they are.
  const bool kept = h.ofOthers;
  // The server is asked only for the first holder of this process.
  if (!h.exclusive && h.shared == 0) {
    const QByteArray key = QByteArray::number(offset ^ salt_);
    const char *values[] = {key.constData()};
    const char *sql = exclusive ? "SELECT pg_try_advisory_lock($1::bigint)"
                                : "SELECT pg_try_advisory_lock_shared($1::bigint)";
    if (read && (read->session_ != conn_->session || conn_->unprepared.contains(read->name_) ||
                 read->params_ != readBinds.size()))
      read = nullptr;
    Result res{nullptr};
    Result readRes{nullptr};
    try {
      if (read || conn_->pipeline) {
        // The read goes right behind the request: the server runs it once the lock is given, and
        // its answer is thrown away when it is refused.
        std::tie(res.r, readRes.r) = askWithRead(c, sql, 1, values, read, readBinds);
      } else {
        res.r = PQexecParams(c, sql, 1, nullptr, values, nullptr, nullptr, 0);
      }
    } catch (...) {
      if (!kept) held_.remove(offset);
      throw;
    }
    if (PQresultStatus(res.r) != PGRES_TUPLES_OK) {
      if (!kept) held_.remove(offset);
      ThrowServer(res.r, c, QString());
    }
    if (PQgetvalue(res.r, 0, 0)[0] != 't') {
      if (!kept) held_.remove(offset);
      return nullptr;
    }
    keepAhead(read, readBinds, readRes.r);
    if (!kept) {
      h.epoch = ++epochs_;
      h.session = conn_->session;
      h.xact = false;
    }
  }
  if (exclusive) h.exclusive = true;
  else ++h.shared;
  std::unique_ptr<FileLock> lock(new FileLock(-1, offset));
  lock->server_ = shared_from_this();
  lock->exclusive_ = exclusive;
  lock->epoch_ = h.epoch;
  return lock;
}

std::unique_ptr<FileLock> ServerLocks::tryLockOfOthers(qint64 offset) {
  PGconn *c = Live(*conn_, QString());
  if (conn_->failure && conn_->transaction) throw DataError(*conn_->failure);
  DropAhead(*conn_);
  const bool fresh = !held_.contains(offset);
  Held &h = held_[offset];
  if (h.exclusive || h.ofOthers) return nullptr;
  // This session's shared lock never stands in the way of its own exclusive one: only another
  // program's refuses it.
  const QByteArray key = QByteArray::number(offset ^ salt_);
  const char *values[] = {key.constData()};
  Result res{nullptr};
  try {
    if (conn_->pipeline) ServerSettle(*conn_, QString());
    res.r = PQexecParams(c, "SELECT pg_try_advisory_lock($1::bigint)", 1, nullptr, values, nullptr, nullptr, 0);
  } catch (...) {
    if (fresh) held_.remove(offset);
    throw;
  }
  if (PQresultStatus(res.r) != PGRES_TUPLES_OK) {
    if (fresh) held_.remove(offset);
    ThrowServer(res.r, c, QString());
  }
  if (PQgetvalue(res.r, 0, 0)[0] != 't') {
    if (fresh) held_.remove(offset);
    return nullptr;
  }
  if (fresh) {
    h.epoch = ++epochs_;
    h.session = conn_->session;
    h.xact = false;
  }
  h.ofOthers = true;
  std::unique_ptr<FileLock> lock(new FileLock(-1, offset));
  lock->server_ = shared_from_this();
  lock->exclusive_ = true;
  lock->ofOthers_ = true;
  lock->epoch_ = h.epoch;
  return lock;
}

std::unique_ptr<FileLock> ServerLocks::waitLock(qint64 offset, int waitMs) {
  // The read meant to follow the lock goes with the wait too.
  ServerStatement *read = conn_->readAfterLockOffset == offset ? conn_->readAfterLock : nullptr;
  const QVariantList readBinds = conn_->readAfterLockBinds;
  std::unique_ptr<FileLock> lock = tryLock(offset, true);
  if (lock || waitMs <= 0) return lock;
  const QDeadlineTimer deadline(waitMs);
  const auto inProcess = [&] {
    const auto it = held_.constFind(offset);
    return it != held_.constEnd() && (it->exclusive || it->shared > 0 || it->ofOthers);
  };
  // A holder of this process is not seen by the server; inside a transaction a lock wait that
  // runs out would fail the transaction. Both are asked again, a little later each time.
  while (conn_->transaction || inProcess()) {
    if (deadline.hasExpired()) return nullptr;
    QThread::msleep(1);
    if ((lock = tryLock(offset, true))) return lock;
  }
  PGconn *c = Live(*conn_, QString());
  ServerSettle(*conn_, QString());
  const QByteArray key = QByteArray::number(offset ^ salt_);
  const QByteArray wait = QByteArray::number(qMax<qint64>(1, deadline.remainingTime())) + "ms";
  const char *values[] = {key.constData(), wait.constData()};
  // The server wakes the waiter the moment the holder lets go. The time limit is the statement's
  // own: outside a transaction it ends with it. A condition of a query without tables is
  // evaluated before its column, so the limit is set before the wait begins.
  const char *sql = "SELECT pg_advisory_lock($1::bigint) WHERE set_config('lock_timeout', $2, true) IS NOT NULL";
  if (read && (read->session_ != conn_->session || conn_->unprepared.contains(read->name_) ||
               read->params_ != readBinds.size()))
    read = nullptr;
  Result res{nullptr};
  Result readRes{nullptr};
  if (read) {
    // Behind the wait, the server reads the row the moment the lock is given.
    std::tie(res.r, readRes.r) = askWithRead(c, sql, 2, values, read, readBinds);
  } else {
    res.r = PQexecParams(c, sql, 2, nullptr, values, nullptr, nullptr, 0);
  }
  if (PQresultStatus(res.r) != PGRES_TUPLES_OK) {
    const char *state = PQresultErrorField(res.r, PG_DIAG_SQLSTATE);
    if (PQstatus(c) != CONNECTION_OK || !state || qstrcmp(state, "55P03") != 0) ThrowServer(res.r, c, QString());
    // The server may hand the lock over in the very moment the wait runs out: the statement
    // fails, yet the session holds the lock, and a session's lock outlives the statement. Left
    // unknown it would be held until the station ends, and every other station would wait on it.
    if (!heldBySession(c, offset)) return nullptr;
    PQclear(readRes.r);  // the read behind the lock was skipped: the row is read anew
    readRes.r = nullptr;
  }
  keepAhead(read, readBinds, readRes.r);
  Held &h = held_[offset];
  h.epoch = ++epochs_;
  h.session = conn_->session;
  h.exclusive = true;
  h.xact = false;
  lock.reset(new FileLock(-1, offset));
  lock->server_ = shared_from_this();
  lock->exclusive_ = true;
  lock->epoch_ = h.epoch;
  return lock;
}

bool ServerLocks::heldBySession(PGconn *c, qint64 offset) {
  const QByteArray key = QByteArray::number(offset ^ salt_);
  const char *values[] = {key.constData()};
  // An advisory lock on one bigint key shows its high half as classid and its low half as objid.
  Result res{PQexecParams(c,
                          "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 1 AND granted "
                          "AND mode = 'ExclusiveLock' AND pid = pg_backend_pid() "
                          "AND ((classid::bigint << 32) | objid::bigint) = $1::bigint",
                          1, nullptr, values, nullptr, nullptr, 0)};
  if (PQresultStatus(res.r) != PGRES_TUPLES_OK) ThrowServer(res.r, c, QString());
  return PQntuples(res.r) == 1 && QByteArray(PQgetvalue(res.r, 0, 0)).toInt() > 0;
}

void ServerLocks::release(qint64 offset, bool exclusive, quint64 epoch, bool ofOthers) {
  auto it = held_.find(offset);
  if (it == held_.end() || it->epoch != epoch) return;  // lost with its session
  if (ofOthers) {
    it->ofOthers = false;
    // The exclusive lock goes; this process's shared holders keep their shared one.
    const bool mine = it->session == conn_->session && !it->xact;
    if (it->shared == 0) held_.erase(it);
    if (mine) unlock(offset, true);
    return;
  }
  if (exclusive) it->exclusive = false;
  else if (it->shared > 0) --it->shared;
  if (it->exclusive || it->shared > 0 || it->ofOthers) return;
  const bool mine = it->session == conn_->session && !it->xact;
  held_.erase(it);
  if (mine) unlock(offset, exclusive);
}

std::vector<std::unique_ptr<FileLock>> ServerLocks::lockAhead(const std::vector<AheadRow> &rows, int waitMs) {
  std::vector<std::unique_ptr<FileLock>> out;
  if (!conn_->transaction) return out;
  // Only the locks this process does not hold already; each once; those waited for first, so that
  // one not given leaves nothing else asked for.
  std::vector<AheadRow> asked;
  for (const bool waited : {true, false})
    for (const AheadRow &r : rows) {
      if (!r.locked || r.waited != waited || !r.read || r.read->params_ != 1 || held_.contains(r.offset)) continue;
      if (std::any_of(asked.begin(), asked.end(), [&](const AheadRow &a) { return a.offset == r.offset; })) continue;
      asked.push_back(r);
    }
  size_t waited = 0;
  while (waited < asked.size() && asked[waited].waited) ++waited;
  const size_t locked = asked.size();
  // The rows only read come last, each look-up once.
  for (const AheadRow &r : rows) {
    if (r.locked || !r.read || r.read->params_ != r.binds.size()) continue;
    if (std::any_of(asked.begin() + qsizetype(locked), asked.end(),
                    [&](const AheadRow &a) { return a.read == r.read && a.binds == r.binds; }))
      continue;
    asked.push_back(r);
  }
  if (asked.empty()) return out;
  const QString &table = asked.front().table;
  PGconn *c = Live(*conn_, table);
  if (conn_->failure) throw DataError(*conn_->failure);
  for (const AheadRow &r : asked)
    if (r.read->unprepared()) r.read->prepare(c, r.table);
  DropAhead(*conn_);
  Enter(*conn_, c, table);
  SendWaiting(*conn_, c);
  // Each lock waited for with a limit of its own, the transaction's own limit put back by the same
  // statement once it is given.
  const QByteArray wait = QByteArray::number(qMax(1, waitMs)) + "ms";
  const QByteArray usual = QByteArray::number(kServerLockTimeoutMs);
  for (size_t i = 0; i < waited; ++i) {
    const QByteArray key = QByteArray::number(asked[i].offset ^ salt_);
    const char *values[] = {key.constData(), wait.constData(), usual.constData()};
    Queued(*conn_, c, PQsendQueryPrepared(c, "tarsel_esperar", 3, values, nullptr, nullptr, 0),
           ServerConnection::Sent::Write, asked[i].table);
  }
  // The others' keys in one statement, then each row: every read comes after the lock it needs.
  // All are the transaction's own: the commit lets go of them with the writer's turn, so that the
  // next writer never finds them still held for the moment before a release sent behind it.
  const bool tried = waited < locked;
  if (tried) {
    QByteArray keys = "{";
    for (size_t i = waited; i < locked; ++i) {
      if (keys.size() > 1) keys += ',';
      keys += QByteArray::number(asked[i].offset ^ salt_);
    }
    keys += '}';
    const char *values[] = {keys.constData()};
    Queued(*conn_, c, PQsendQueryPrepared(c, "tarsel_cerrojos", 1, values, nullptr, nullptr, 0),
           ServerConnection::Sent::Answer, table);
  }
  const std::vector<Reads> reads = queueReads(c, asked, locked);
  SyncPoint(*conn_, c, table);
  // A lock waited for and not given fails here, with nothing asked for behind it.
  std::vector<PGresult *> answers = Drain(*conn_, table, false);
  // A read that failed fails the transaction, as any of its statements does: nothing of it is
  // kept for the edits, and the locks given go with the transaction.
  std::optional<DataError> failed;
  for (PGresult *&a : answers) {
    if (!a || !Failed(PQresultStatus(a))) continue;
    if (!failed) {
      try {
        ThrowServer(a, c, table);
      } catch (const DataError &e) {
        failed = e;
      }
    }
    PQclear(a);
    a = nullptr;
  }
  const size_t first = tried ? 1 : 0;
  Result locks{tried && !answers.empty() ? answers[0] : nullptr};
  // Each row's own answer, as a read of it alone gives it.
  std::vector<PGresult *> rowsRead(asked.size(), nullptr);
  for (size_t g = 0; g < reads.size(); ++g) {
    PGresult *a = first + g < answers.size() ? answers[first + g] : nullptr;
    if (reads[g].count == 1) {
      rowsRead[reads[g].first] = a;
    } else if (a) {
      const std::vector<PGresult *> rows = RowsById(a, IdsRead(asked, reads[g]));
      PQclear(a);
      std::copy(rows.begin(), rows.end(), rowsRead.begin() + qsizetype(reads[g].first));
    }
  }
  const bool answered = tried && PQresultStatus(locks.r) == PGRES_TUPLES_OK &&
                        PQntuples(locks.r) == int(locked - waited) && PQnfields(locks.r) == 1;
  for (size_t i = 0; i < asked.size(); ++i) {
    PGresult *row = rowsRead[i];
    if (i >= locked) {
      if (row) conn_->prefetched.push_back({asked[i].read, asked[i].binds, asked[i].table, -1, row});
      continue;
    }
    const bool given = i < waited || (answered && PQgetvalue(locks.r, int(i - waited), 0)[0] == 't');
    if (!given) {
      PQclear(row);
      continue;
    }
    const qint64 offset = asked[i].offset;
    Held &h = held_[offset];
    h.epoch = ++epochs_;
    h.session = conn_->session;
    h.exclusive = true;
    h.xact = true;
    std::unique_ptr<FileLock> l(new FileLock(-1, offset));
    l->server_ = shared_from_this();
    l->exclusive_ = true;
    l->epoch_ = h.epoch;
    out.push_back(std::move(l));
    if (row) conn_->prefetched.push_back({asked[i].read, QVariantList{asked[i].id}, asked[i].table, asked[i].id, row});
  }
  if (failed) {
    if (!conn_->failure) conn_->failure = std::make_shared<DataError>(*failed);
    throw *failed;
  }
  return out;
}

std::vector<ServerLocks::Reads> ServerLocks::queueReads(PGconn *c, const std::vector<AheadRow> &asked, size_t locked) {
  // The rows locked and read by the same statement go in one: a save's products are read at once
  // rather than each with a statement of its own.
  std::vector<Reads> reads;
  for (size_t i = 0; i < asked.size();) {
    size_t n = 1;
    if (i < locked && asked[i].read->byIds_)
      while (i + n < locked && asked[i + n].read == asked[i].read) ++n;
    reads.push_back({i, n});
    i += n;
  }
  for (const Reads &g : reads) {
    const AheadRow &r = asked[g.first];
    if (g.count > 1) {
      Queued(*conn_, c, r.read->sendIds(c, IdsRead(asked, g), r.table), ServerConnection::Sent::Answer, r.table);
      continue;
    }
    const ServerStatement::Values v = r.read->values(r.locked ? QVariantList{r.id} : r.binds);
    Queued(*conn_, c, r.read->sendOn(c, v), ServerConnection::Sent::Answer, r.table);
  }
  return reads;
}

void ServerLocks::endTransaction() {
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->xact) it = held_.erase(it);
    else ++it;
  }
}

void ServerLocks::retake() {
  pending_.clear();  // the lost session let go of them
  PGconn *c = conn_->conn;
  bool presence = true;
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->session == conn_->session) {
      ++it;
      continue;
    }
    // Another station may have taken and written a record meanwhile: its holder must not go on.
    // A transaction's own lock ended with the transaction the lost session had.
    if (it.key() < WriterLockOffset() || it->xact) {
      it = held_.erase(it);
      continue;
    }
    const QByteArray key = QByteArray::number(it.key() ^ salt_);
    const char *values[] = {key.constData()};
    Result res{PQexecParams(c,
                            it->exclusive || it->ofOthers ? "SELECT pg_try_advisory_lock($1::bigint)"
                                                          : "SELECT pg_try_advisory_lock_shared($1::bigint)",
                            1, nullptr, values, nullptr, nullptr, 0)};
    if (PQresultStatus(res.r) != PGRES_TUPLES_OK) ThrowServer(res.r, c, QString());
    if (PQgetvalue(res.r, 0, 0)[0] == 't') {
      // Held exclusively of others besides this process's shared holders: theirs too, which the
      // exclusive one's release leaves.
      if (it->ofOthers && it->shared > 0)
        PQclear(PQexecParams(c, "SELECT pg_try_advisory_lock_shared($1::bigint)", 1, nullptr, values, nullptr, nullptr, 0));
      it->session = conn_->session;
      ++it;
    } else if (it.key() == PresenceLockOffset()) {
      presence = false;  // asked for again at the next statement
      ++it;
    } else {
      it = held_.erase(it);
    }
  }
  if (!presence)
    throw DataError(err::TableInUse, QStringLiteral("Otro programa está actualizando o reemplazando los datos"));
}

void ServerLocks::unlock(qint64 offset, bool exclusive) {
  // A session that is gone has let go of its locks already.
  if (!Usable(*conn_)) return;
  if (batching_) {
    batch_.push_back({offset, exclusive});
    return;
  }
  DropAhead(*conn_);
  // Called where nothing may be thrown: a failure the pipeline owes goes to the next statement.
  ServerSettle(*conn_, QString(), true);
  if (!Usable(*conn_)) return;
  // A transaction that failed takes no statement until it is rolled back: the lock goes then.
  if (PQtransactionStatus(conn_->conn) == PQTRANS_INERROR) {
    pending_.push_back({offset, exclusive});
    return;
  }
  const QByteArray key = QByteArray::number(offset ^ salt_);
  const char *values[] = {key.constData()};
  PQclear(PQexecParams(conn_->conn,
                       exclusive ? "SELECT pg_advisory_unlock($1::bigint)"
                                 : "SELECT pg_advisory_unlock_shared($1::bigint)",
                       1, nullptr, values, nullptr, nullptr, 0));
}

void ServerLocks::endBatch() {
  batching_ = false;
  auto batch = std::move(batch_);
  batch_.clear();
  if (batch.empty()) return;
  if (batch.size() == 1) {
    unlock(batch.front().first, batch.front().second);
    return;
  }
  if (!Usable(*conn_)) return;
  ServerSettle(*conn_, QString(), true);
  if (!Usable(*conn_)) return;
  if (PQtransactionStatus(conn_->conn) == PQTRANS_INERROR) {
    pending_.insert(pending_.end(), batch.begin(), batch.end());
    return;
  }
  QByteArray exclusive = "{", shared = "{";
  for (const auto &[offset, isExclusive] : batch) {
    QByteArray &list = isExclusive ? exclusive : shared;
    if (list.size() > 1) list += ',';
    list += QByteArray::number(offset ^ salt_);
  }
  exclusive += '}';
  shared += '}';
  const char *values[] = {exclusive.constData(), shared.constData()};
  const char *sql =
      "SELECT (SELECT count(pg_advisory_unlock(k)) FROM unnest($1::bigint[]) k), "
      "(SELECT count(pg_advisory_unlock_shared(k)) FROM unnest($2::bigint[]) k)";
  PQclear(PQexecParams(conn_->conn, sql, 2, nullptr, values, nullptr, nullptr, 0));
}

void ServerLocks::releasePending() {
  auto pending = std::move(pending_);
  pending_.clear();
  for (const auto &[offset, exclusive] : pending)
    if (!held_.contains(offset)) unlock(offset, exclusive);
}

}  // namespace plat::data
