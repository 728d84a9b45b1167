/*
 * Runs real system programs through runAndWait and startProgram. runAndWait blocks and returns the
 * exit code, or -1 when the program cannot start, is killed by a signal, or outlives its timeout
 * in milliseconds. startProgram launches without waiting and reports only whether it started.
 */
#include "platform/os/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace platform::os;

TEST(Process, RunAndWaitGivesTheExitCode)
{
    EXPECT_EQ(runAndWait("sh", {"-c", "exit 7"}), 7);
    EXPECT_EQ(runAndWait("sh", {"-c", "exit 0"}, 10000), 0);
}

TEST(Process, RunAndWaitGivesMinusOneWhenItCannotFinish)
{
    EXPECT_EQ(runAndWait("/nonexistent/Import"), -1);
    // The shell kills itself with signal 9, so there is no normal exit code.
    EXPECT_EQ(runAndWait("sh", {"-c", "kill -9 $$"}), -1);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(runAndWait("sleep", {"30"}, 200), -1);
    // A 200 ms timeout must end the wait long before sleep's 30 seconds.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(Process, ProgramsRunInTheGivenDirectory)
{
    QTemporaryDir dir;
    EXPECT_EQ(runAndWait("sh", {"-c", "pwd > waited.txt"}, 10000, dir.path()), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("waited.txt")));

    // The file is written under a temporary name and then renamed, so started.txt appears only
    // when complete. The loop below polls for it for up to 10 seconds.
    ASSERT_TRUE(startProgram("sh", {"-c", "echo x > started.tmp && mv started.tmp started.txt"},
                             dir.path()));
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(dir.filePath("started.txt")) && clock.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(dir.filePath("started.txt")));
    EXPECT_FALSE(startProgram("/nonexistent/Orvant"));
}

TEST(Process, KnowsTheRunningProgram)
{
    // executablePath must match the canonical target of /proc/self/exe.
    EXPECT_EQ(executablePath(), QFileInfo("/proc/self/exe").canonicalFilePath());
    EXPECT_TRUE(executablePath().endsWith("test_os_process"));
    EXPECT_FALSE(debuggerAttached());
}
