// Message boxes are recorded with the answer set for them, never shown.
#include "test_util.h"

using namespace win32test;

// Two answers are set for four boxes: the first two boxes take them in order, the third gets the
// last one again, and the fourth, an OK box, cannot give IDRETRY and falls back to IDOK. The
// record is then read back by zero-based index. With the answers and the environment variable
// cleared, the style's default button decides.
TEST(MessageBox, AnswersComeFromTheHookThenTheDefaultButton) {
    const int answers[] = {IDNO, IDRETRY};
    SorrelinSetMessageBoxAnswers(answers, 2);
    EXPECT_EQ(MessageBoxA(nullptr, "q1", "cap", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "q2", "cap", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(MessageBoxA(nullptr, "q3", "cap", MB_ABORTRETRYIGNORE), IDRETRY); // the last repeats
    EXPECT_EQ(MessageBoxA(nullptr, "q4", "cap", MB_OK), IDOK);                  // an answer the box lacks
    ASSERT_EQ(SorrelinMessageBoxCount(), 4);
    const char *caption, *text;
    UINT style;
    int answer;
    ASSERT_TRUE(SorrelinGetMessageBox(2, &caption, &text, &style, &answer));
    EXPECT_STREQ(caption, "cap");
    EXPECT_STREQ(text, "q3");
    EXPECT_EQ(style, static_cast<UINT>(MB_ABORTRETRYIGNORE));
    EXPECT_EQ(answer, IDRETRY);
    EXPECT_FALSE(SorrelinGetMessageBox(4, &caption, nullptr, nullptr, nullptr));
    SorrelinSetMessageBoxAnswers(nullptr, 0);
    unsetenv("SORRELIN_MESSAGEBOX_ANSWER");
    const struct {
        UINT style;
        int answer;
    } defaults[] = {{MB_OK, IDOK},
                    {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                    {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO},
                    {MB_YESNO | MB_DEFBUTTON4, IDYES},
                    {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, IDTRYAGAIN}};
    for (const auto& d : defaults)
        EXPECT_EQ(MessageBoxA(nullptr, "t", nullptr, d.style), d.answer) << d.style;
    // Index 0 held the caption "cap" earlier; expecting "Error" there means that setting the
    // answers also starts the record afresh.
    ASSERT_TRUE(SorrelinGetMessageBox(0, &caption, nullptr, nullptr, nullptr));
    EXPECT_STREQ(caption, "Error"); // a null caption
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", 7), 0);
}

TEST(MessageBox, EnvironmentAnswersAndTheLog) {
    SorrelinSetMessageBoxAnswers(nullptr, 0);
    const std::string log = scratch("boxes.log");
    std::filesystem::remove(log);
    setenv("SORRELIN_MESSAGEBOX_LOG", log.c_str(), 1);
    // Names match regardless of case and of the space after the comma. Two answers serve three
    // boxes, so Cancel is given twice.
    setenv("SORRELIN_MESSAGEBOX_ANSWER", "no, Cancel", 1);
    EXPECT_EQ(MessageBoxA(nullptr, "Registration Errors...\r\nSee\tconsole \\ output.", "Keysmith", MB_YESNO),
              IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "second", "Keysmith", MB_OKCANCEL | MB_ICONHAND), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "third", "Keysmith", MB_RETRYCANCEL), IDCANCEL);
    unsetenv("SORRELIN_MESSAGEBOX_LOG");
    unsetenv("SORRELIN_MESSAGEBOX_ANSWER");
    // Control characters and backslashes in the text are escaped, so a box stays one line of
    // tab-separated fields. The style is logged whole: MB_OKCANCEL (1) with MB_ICONHAND (0x10)
    // gives 0x00000011.
    EXPECT_EQ(read_file(log),
              "Keysmith\t0x00000004\tRegistration Errors...\\r\\nSee\\tconsole \\\\ output.\tNo\n"
              "Keysmith\t0x00000011\tsecond\tCancel\n"
              "Keysmith\t0x00000005\tthird\tCancel\n");
}
