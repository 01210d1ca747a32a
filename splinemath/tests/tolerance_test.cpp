// The tolerance table, the error trace and the tolerance dialogue.
#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Table = std::array<double, 19>;

// Returns a copy by value, so a test can hold a snapshot while BSparameters changes. The memcpy
// relies on the global table being exactly as large as the 19 doubles of Table.
Table table() {
    Table t;
    std::memcpy(t.data(), BSparameters, sizeof BSparameters);
    return t;
}

// BSparameters is shared by the whole test process, so a test that writes to it puts its snapshot
// back last. EXPECT checks do not leave the test on failure, so that last line is still reached.
void restore(const Table& t) { std::memcpy(BSparameters, t.data(), sizeof BSparameters); }

const Table kDefaults = {5e-7, 1e-6, 1e-12, 5e-7, 5e-7, 2.5e-13, 1e-9, 1e-6, 1e-6, 0.001,
                         0.001, 0.01, 1e-6, 1e-7, 0.25, 0.001, 1e-14, 0.41421356237309503, 1e-6};

TEST(Tolerances, DefaultsAndIntegerSettings) {
    EXPECT_EQ(table(), kDefaults);
    EXPECT_EQ(BSiparameters[0], 100);
    EXPECT_EQ(BSiparameters[1], 8);
    EXPECT_EQ(BSiparameters[2], 1);
}

TEST(Tolerances, ChangeparAcceptsOnlyIndices0To18) {
    const Table saved = table();
    // Empties the trace, so the count checked after the loop covers only the rejected calls.
    BSdbginit();
    int32_t rc = 0;
    for (int bad : {-1, 19, 1000}) {
        EXPECT_FALSE(BSchangepar(&rc, bad, 3.0));
        EXPECT_EQ(rc, 27);
    }
    EXPECT_EQ(BSerrcount, 0);  // no trace entry
    EXPECT_EQ(table(), saved);
    // rc still holds 27 from the loop, so the 0 expected next must be written by the successful
    // call.
    EXPECT_TRUE(BSchangepar(&rc, 0, 3.0));
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(BSchangepar(&rc, 18, 4.0));
    EXPECT_EQ(BSparameters[0], 3.0);
    EXPECT_EQ(BSparameters[18], 4.0);
    restore(saved);
}

TEST(Tolerances, DerivedEntriesFromTheBasisTolerance) {
    const Table saved = table();
    int32_t rc = -1;
    // Spoils two derived entries first, so the comparison with the defaults passes only if
    // BSchgdeppar really rewrites them.
    BSparameters[1] = BSparameters[16] = 7.0;
    EXPECT_TRUE(BSchgdeppar(1e-6, &rc));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(table(), kDefaults);  // bit for bit
    EXPECT_TRUE(BSchgdeppar(1e-4, &rc));
    // The exact check uses the same product, because 1e-4 * 1e-4 need not round to the double
    // written as 1e-8; the literal is compared within a few units in the last place.
    EXPECT_EQ(BSparameters[2], 1e-4 * 1e-4);
    EXPECT_DOUBLE_EQ(BSparameters[2], 1e-8);
    EXPECT_DOUBLE_EQ(BSparameters[5], 2.5e-9);
    EXPECT_DOUBLE_EQ(BSparameters[16], 1e-10);
    EXPECT_DOUBLE_EQ(BSparameters[13], 1e-5);
    for (int untouched : {9, 10, 11, 14, 15, 17}) EXPECT_EQ(BSparameters[untouched], kDefaults[untouched]);
    restore(saved);
}

TEST(ErrorTrace, KeepsTheFirstHundredEntries) {
    BSdbginit();
    // Codes 0 to 100 make 101 calls; the last is dropped, so slot 99 holds code 99. Entry 5 gets a
    // 22-character name to test the cut at 20.
    for (int i = 0; i < 101; ++i) BSdbgrc(i, i == 5 ? "A_name_of_twenty_chars" : "BSname");
    EXPECT_EQ(BSerrcount, 100);
    EXPECT_EQ(BSfile_name[99].code, 99);
    // Reads exactly 20 characters, so the check does not depend on a terminator after a
    // full-length name. The intact name in entry 6 shows that the long one did not spill over.
    EXPECT_EQ(std::string(BSfile_name[5].name, 20), std::string("A_name_of_twenty_cha"));
    EXPECT_STREQ(BSfile_name[6].name, "BSname");
    BSdbginit();
    BSdbgrc(-13, "BSalloccv");
    EXPECT_EQ(BSerrcount, 1);
    EXPECT_STREQ(BSfile_name[0].name, "BSalloccv");
    EXPECT_EQ(BSfile_name[0].code, -13);
    // With a negative count the call must neither store nor count, since the count would otherwise
    // index before the array.
    BSerrcount = -3;
    BSdbgrc(1, "BSx");
    EXPECT_EQ(BSerrcount, -3);
    BSdbginit();
}

TEST(ErrorTrace, NoOpRoutinesExist) {
    const Table saved = table();
    BSinit();
    BSglobals();
    BSlgdcantab();
    BSrootdatas();
    EXPECT_EQ(table(), saved);
}

// Runs the dialogue in a child process whose standard input and output are
// pipes; returns the transcript followed by the 19 entries in hexadecimal.
std::string dialogue(const std::string& input) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // Without this close the child would hold a write end of its own input pipe and never see
        // end of file there.
        close(in[1]);
        close(out[0]);
        BSchangetol();
        std::printf("|");
        // The child prints its own table because changes made after the fork do not reach the
        // parent's memory; %a shows each double exactly.
        for (double d : BSparameters) std::printf("%a ", d);
        // _exit does not flush stdio buffers, so the transcript would be lost without this.
        std::fflush(stdout);
        _exit(0);
    }
    close(in[0]);
    // The read loop ends only when every write end of this pipe is closed, the parent's copy
    // included.
    close(out[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) return "write failed";
    // Gives the dialogue end of file once the supplied answers run out.
    close(in[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

// Uses the child's format, so equal strings mean equal doubles.
std::string hex_table(Table t) {
    std::string s;
    char buf[64];
    for (double d : t) {
        std::snprintf(buf, sizeof buf, "%a ", d);
        s += buf;
    }
    return s;
}

const std::string kRule = "\n ==============================\n";

TEST(ToleranceDialogue, NoAnswerChangesNothing) {
    for (const char* input : {"n\n", "\n", "No thanks\n", ""}) {
        EXPECT_EQ(dialogue(input), kRule + "\n Modify tolerances (y/[n]) : \n No tolerances were modified.\n" + kRule +
                                       "\n|" + hex_table(table()))
            << "input " << input;
    }
}

TEST(ToleranceDialogue, DistTolAfterBasisTolWins) {
    std::string t = dialogue("y\ny\n1e-4\nyes\n0.01 trailing words\nn\ny\n0.5\n");
    // The values stay as products, grouped as shown, because the hexadecimal comparison exposes
    // even a last-bit rounding difference. Entry 2 ends as 0.01 * 0.01, about 1e-4, replacing the
    // 1e-8 derived from the basis tolerance.
    Table expect = table();
    // basis 1e-4 derived entries, then dist_tol 0.01 and its square, then offset 0.5
    for (auto [i, v] : {std::pair{0, 1e-4 * 0.5}, {3, 1e-4 * 0.5}, {4, 1e-4 * 0.5}, {8, 1e-4}, {13, 1e-4 * 0.1},
                        {5, (1e-4 * 1e-4) * 0.25}, {6, 1e-4 * 0.001}, {7, 1e-4}, {12, 1e-4},
                        {16, (1e-4 * 1e-4) * 0.01}, {18, 1e-4}, {1, 0.01}, {2, 0.01 * 0.01}, {9, 0.5}})
        expect[i] = v;
    // Piped input is not echoed, so each "Key in" prompt follows its question on the same line.
    // chrdht_tol was declined and is missing from the final list.
    EXPECT_EQ(t, kRule + "\n Modify tolerances (y/[n]) : \n Modify basis_tol (y/[n])  :  Key in new basis_tol    : " +
                     "\n Modify dist_tol (y/[n])   :  Key in new dist_tol     : " +
                     "\n Modify chrdht_tol (y/[n]) : \n Modify offset_tol (y/[n]) :  Key in new offset_tol   : " +
                     kRule + "\n Modified tolerances are:\n    New basis_tol    = 0.000100\n" +
                     "    New dist_tol     = 0.010000\n    New dist_sqtol   = 0.000100\n" +
                     "    New offset_tol   = 0.500000\n" + kRule + "\n|" + hex_table(expect));
}

TEST(ToleranceDialogue, UnscannableNumberAndLongAnswersAreSafe) {
    // "yyyyyyyy" answers one question only; "abc" leaves dist_tol alone; the
    // input ends before the last question, which counts as "n".
    std::string t = dialogue("y\nnnnnnnnnn\nyyyyyyyy\nabc\nn\n");
    // Answering yes and then giving no readable number still has to end in the "not modified"
    // message with the table unchanged.
    EXPECT_NE(t.find(kRule + "\n No tolerances were modified.\n" + kRule + "\n|" + hex_table(table())),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Modify offset_tol"), std::string::npos);
}

} // namespace
