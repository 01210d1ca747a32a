// Set and query pairs through the registry calls against a plain SQLite
// program that runs the same statements, one transaction each, on a store of
// the same schema with the same settings (WAL, synchronous NORMAL, foreign
// keys, busy time-out). The two run in turns, alternating which goes first;
// the medians of the rounds give the ratio, and both must answer every
// query with what was set and end with the same values.
#include <benchmark/benchmark.h>

#include "sorrelin/win32.h"
#include "sorrelin/win32/testing.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Runs the same sequence of set-then-query pairs against two stores in a fresh temporary directory
// and compares time and contents. main prepares both stores, then runs the two registered
// benchmarks in turns; each picks its name and value from a running counter in sides, and Collect
// adds the time of each run to the same entry. Only after the last round are the medians taken,
// our store closed and both files read back through values_of. The globals must be filled before
// the first run, since the benchmark functions take names, key and peer from them.
constexpr int kPairs = 4000; // a round of each side
constexpr int kRounds = 9;
constexpr int kNames = 64;

std::vector<std::string> names, folds;

// Consecutive writes to one name lie 64 pairs apart, and 64 * 7919 % 100003 is 6801, not 0, so the
// text changes each time and a stale answer does not match. Pair 1 gives "value 7919"; the longest
// text has 12 characters.
std::string value_text(long i) {
    return "value " + std::to_string(i * 7919 % 100003);
}

// Accepts the step results ROW and DONE as well as OK, so one check serves open, exec, prepare and
// step.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite3: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The plain program: the registry's statements, prepared once.
class Peer {
  public:
    explicit Peer(const std::string& path) {
        check(sqlite3_open(path.c_str(), &db_), db_);
        sqlite3_busy_timeout(db_, 10000);
        // The tables are created unconditionally, so the file must be new. Row 5 is the key that
        // kKey names; without it exists() would end the program.
        check(
            sqlite3_exec(db_,
                         "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;"
                         "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
                         " name TEXT NOT NULL, fold TEXT NOT NULL, class TEXT, UNIQUE(parent, fold));"
                         "CREATE TABLE vals(key INTEGER NOT NULL REFERENCES keys ON DELETE CASCADE,"
                         " name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
                         " PRIMARY KEY(key, fold));"
                         "INSERT INTO keys(id, parent, name, fold) VALUES (2, 0, 'HKEY_CURRENT_USER',"
                         " 'HKEY_CURRENT_USER'), (5, 2, 'Bench', 'BENCH');",
                         nullptr, nullptr, nullptr),
            db_);
        // BEGIN IMMEDIATE takes the write lock at once, whereas a plain BEGIN waits for the first
        // read to take its lock. Preparing here keeps SQL parsing out of the timed loop.
        begin_write_ = prepare("BEGIN IMMEDIATE");
        begin_read_ = prepare("BEGIN");
        commit_ = prepare("COMMIT");
        exists_ = prepare("SELECT 1 FROM keys WHERE id = ?");
        set_ = prepare("INSERT INTO vals(key, name, fold, type, data) VALUES (?, ?, ?, ?, ?)"
                       " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
        query_ = prepare("SELECT type, data FROM vals WHERE key = ? AND fold = ?");
    }

    // The first 64 pairs insert rows and later ones take the conflict branch, so the table stays
    // at 64 rows. The blob length counts the terminating NUL, as the registry side's does.
    void set(int n, const std::string& data) {
        run(begin_write_);
        exists(kKey);
        sqlite3_bind_int64(set_, 1, kKey);
        sqlite3_bind_text(set_, 2, names[n].data(), static_cast<int>(names[n].size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(set_, 3, folds[n].data(), static_cast<int>(folds[n].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(set_, 4, REG_SZ);
        sqlite3_bind_blob(set_, 5, data.c_str(), static_cast<int>(data.size() + 1), SQLITE_TRANSIENT);
        run(set_);
        run(commit_);
    }

    // A name without a row gives an empty string, which the caller counts as a miss.
    std::string query(int n) {
        run(begin_read_);
        exists(kKey);
        sqlite3_bind_int64(query_, 1, kKey);
        sqlite3_bind_text(query_, 2, folds[n].data(), static_cast<int>(folds[n].size()), SQLITE_TRANSIENT);
        std::string out;
        const int rc = sqlite3_step(query_);
        check(rc, db_);
        if (rc == SQLITE_ROW)
            out.assign(static_cast<const char*>(sqlite3_column_blob(query_, 1)),
                       static_cast<size_t>(sqlite3_column_bytes(query_, 1)));
        // The blob pointer is valid only until the reset, so the copy comes first. The reset in
        // turn precedes the commit, so that no read is still pending when the transaction ends.
        sqlite3_reset(query_);
        run(commit_);
        return out;
    }

  private:
    static constexpr int64_t kKey = 5;
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr), db_);
        return st;
    }
    // One step completes these statements because none returns rows. The reset makes the statement
    // ready for the next pair.
    void run(sqlite3_stmt* st) {
        check(sqlite3_step(st), db_);
        sqlite3_reset(st);
    }
    void exists(int64_t id) {
        sqlite3_bind_int64(exists_, 1, id);
        if (sqlite3_step(exists_) != SQLITE_ROW) std::exit(1);
        sqlite3_reset(exists_);
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt *begin_write_, *begin_read_, *commit_, *exists_, *set_, *query_;
};

// Kept across rounds: next is not set back, so round two starts at pair 4000. Both sides count
// from 0 and therefore write the same values, on which the final comparison rests.
struct Side {
    long next = 0;         // the pair to run next
    long agreed = 0;       // queries that gave what was set
    std::vector<double> s; // seconds per pair, one a round
};

Peer* peer;
HKEY key;
std::map<std::string, Side> sides;

// n must be taken before next is incremented, so that name and value belong to the same pair.
void pairs_ours(benchmark::State& state) {
    Side& side = sides["ours"];
    char buffer[64];
    for (auto _ : state) {
        const int n = static_cast<int>(side.next % kNames);
        const std::string data = value_text(side.next++);
        if (RegSetValueExA(key, names[n].c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>(data.size() + 1)) != ERROR_SUCCESS)
            std::exit(1);
        // size goes in as the capacity and comes back as the byte count, so it is set afresh for
        // each query. Left at the 8 bytes of "value 0", it would be too small for the 11 of "value
        // 7919".
        DWORD type = 0, size = sizeof buffer;
        if (RegQueryValueExA(key, names[n].c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ && std::string(buffer, size) == std::string(data.c_str(), data.size() + 1))
            ++side.agreed;
    }
}

void pairs_sqlite3(benchmark::State& state) {
    Side& side = sides["sqlite3"];
    for (auto _ : state) {
        const int n = static_cast<int>(side.next % kNames);
        const std::string data = value_text(side.next++);
        peer->set(n, data);
        if (peer->query(n) == std::string(data.c_str(), data.size() + 1)) ++side.agreed;
    }
}

// Keeps each run's real time per pair.
class Collect : public benchmark::ConsoleReporter {
  public:
    // Colour only on a terminal, so that piped output stays plain text.
    Collect() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Failed runs and aggregate rows carry no usable time of a single round.
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.run_name.function_name; // set_query/<side>
            // The part after the slash must equal the key the benchmark functions use in sides.
            // The accumulated time is the run's total in seconds, so 4000 pairs in 0.2 s add
            // 0.00005.
            sides[name.substr(name.find('/') + 1)].s.push_back(r.real_accumulated_time /
                                                               static_cast<double>(r.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Sorts its own copy, leaving the caller's rounds in order. Nine values give the one at index 4;
// the vector must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The values of a store's key 5 (its only one) as text, in order of name.
std::string values_of(const std::string& path) {
    // Stays empty if the open or the prepare fails. Type and hex show each value byte for byte,
    // the NUL included: "value 0" reads 76616C7565203000.
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT v.name || ' ' || v.type || ' ' || hex(v.data) FROM vals v JOIN keys k ON "
                           "k.id = v.key WHERE k.name = 'Bench' ORDER BY v.fold",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "\n";
    // Finalizing comes before closing, since sqlite3_close refuses a connection with live
    // statements. Both calls accept null, so the failure path needs no branch.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    char tmpl[] = "/tmp/registry-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl, ours_path = dir + "/ours.db", peer_path = dir + "/peer.db";
    // Yields Value00 to Value63 with folds VALUE00 to VALUE63. The peer looks rows up by the fold,
    // while the registry calls are given only the name.
    for (int i = 0; i < kNames; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Value%02d", i);
        names.push_back(name);
        std::string fold = name;
        std::transform(fold.begin(), fold.end(), fold.begin(), [](char c) { return std::toupper(c); });
        folds.push_back(fold);
    }
    // The path has to be in the environment before the reopen, and the store open before the key
    // is created.
    setenv("SORRELIN_REGISTRY", ours_path.c_str(), 1);
    if (SorrelinReopenRegistry() != ERROR_SUCCESS ||
        RegCreateKeyExA(HKEY_CURRENT_USER, "Bench", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
        return 1;
    peer = new Peer(peer_path);

    // A fixed iteration count keeps the library from choosing its own, so both sides do equally
    // many pairs.
    benchmark::RegisterBenchmark("set_query/ours", pairs_ours)->Iterations(kPairs)->UseRealTime();
    benchmark::RegisterBenchmark("set_query/sqlite3", pairs_sqlite3)->Iterations(kPairs)->UseRealTime();
    Collect reporter;
    // Even rounds start with ours, odd ones with sqlite3. The filter's closing slash matches
    // because the library appends the iteration count to the full benchmark name.
    for (int round = 0; round < kRounds; ++round)
        for (const char* name : round % 2 ? std::vector{"sqlite3", "ours"} : std::vector{"ours", "sqlite3"})
            benchmark::RunSpecifiedBenchmarks(&reporter, std::string("^set_query/") + name + "/");

    // These are seconds per pair, so the rate printed below is the inverse: 0.00005 s means 20000
    // pairs per second.
    const double ours = median(sides["ours"].s), plain = median(sides["sqlite3"].s);
    std::printf("set+query pairs per second (median of %d rounds of %d): ours %.0f, sqlite3 %.0f\n", kRounds,
                kPairs, 1 / ours, 1 / plain);
    std::printf("ratio ours/sqlite3 time per pair: %#.3g (target at most 1.3)\n", ours / plain);
    std::printf("queries answered with what was set: ours %ld of %ld, sqlite3 %ld of %ld\n",
                sides["ours"].agreed, sides["ours"].next, sides["sqlite3"].agreed, sides["sqlite3"].next);
    // The key is closed while its store is still open; pointing the registry at another file then
    // releases ours.db for reading.
    RegCloseKey(key);
    setenv("SORRELIN_REGISTRY", (dir + "/closed.db").c_str(), 1);
    SorrelinReopenRegistry(); // closes ours.db
    // The peer's connection is still open here; in WAL mode a second connection can read what it
    // has committed.
    const std::string a = values_of(ours_path), b = values_of(peer_path);
    std::printf("final values agree: %s (%zu values)\n", a == b && !a.empty() ? "yes" : "NO",
                static_cast<size_t>(std::count(a.begin(), a.end(), '\n')));
    std::filesystem::remove_all(dir);
    return a == b ? 0 : 1;
}
