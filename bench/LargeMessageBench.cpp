// Morvane's log and history with large messages of every shape a user
// meets (LargeShapes): one B item with blanks, one A item of one letter
// (no blank), an A item of characters outside the BMP, an L of U4 items, an
// L of nested lists as an S6F11's reports, and an L of GBK texts. Each
// shape runs twice, received and sent, in the real main window on Qt's
// offscreen platform with the real engine and Kest, against a raw HSMS host
// over loopback (ShapeBench). For each run:
//
// - the window thread's longest busy stretch while the message arrives (a
//   1 ms timer's longest gap), from the host's first byte, or from the
//   send command, until the log and the history show it whole;
// - received: the automatic S6F12's delay, from the moment the window
//   thread took the message over until the host had the reply; and, for
//   information, how long the host waited for it after its last byte;
// - after it, each action of the user until the window thread is idle and
//   what it shows was painted: the log painted again, a dialog over it, the
//   main menu, scrolling (top, Page Down, middle, sideways, bottom), Ctrl+A,
//   Ctrl+C (the clipboard then checked whole: every value of the message),
//   a key typed in the middle of the log, the history painted again, a
//   click on its large row and its tooltip, and Ctrl+O until the open
//   dialog shows;
// - the resident memory kept against the characters of the log;
// - sent: selecting the stored message in the library until the item
//   editor shows it, against the item editor's target.
//
// Each case runs up to five times (once when the actions are slow); its
// median is judged, the slowest run printed beside it.
//
// Each run is a process of its own, watched: a step that takes too long (a
// window that hangs or works for minutes) ends the run with what was
// measured so far and the step named as missed, and the next run begins.
// The last lines sum up every run.
//
// Exits 1 when a run fails (the window did not start, the host got
// nothing, the copied log misses values) and 2 when a target is missed or
// a run was stopped by its watchdog. Options:
//   --bytes=N           the size of each message's items (default 8388608)
//   --shape=NAME[,...]  only these shapes (names as --list prints them)
//   --direction=received|sent   only that direction
//   --list              prints the shapes and ends

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LargeShapes.h"
#include "ShapeBench.h"
#include "StepWatchdog.h"

namespace {

using Clock = std::chrono::steady_clock;
using Direction = ShapeBench::Direction;

// How long one run may take before its watchdog stops it, and how much
// longer before it is killed from outside.
constexpr auto kRunBudget = std::chrono::seconds(150);
constexpr auto kKillGrace = std::chrono::seconds(60);
constexpr const char* kRunOption = "--run=";

struct Options
{
    size_t bytes = 8u << 20;
    std::vector<std::string> shapes;  // empty: all
    std::vector<Direction> directions = {Direction::Received, Direction::Sent};
    std::string run;  // a single run in this process: "shape:direction"
    bool list = false;
};

const char* DirectionName(Direction direction)
{
    return direction == Direction::Received ? "received" : "sent";
}

const LargeShape* FindShape(const std::string& name)
{
    for (const LargeShape& shape : LargeShapes()) {
        if (name == shape.name)
            return &shape;
    }
    return nullptr;
}

std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}

bool ReadOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* name) {
            return arg.rfind(name, 0) == 0 ? arg.substr(std::strlen(name)) : std::string();
        };
        if (!value("--bytes=").empty()) {
            options->bytes = std::max<size_t>(std::strtoull(value("--bytes=").c_str(), nullptr, 10), 64);
        } else if (!value("--shape=").empty()) {
            for (const std::string& name : SplitCommas(value("--shape="))) {
                if (!FindShape(name)) {
                    std::fprintf(stderr, "no shape \"%s\" (--list prints them)\n", name.c_str());
                    return false;
                }
                options->shapes.push_back(name);
            }
        } else if (value("--direction=") == "received") {
            options->directions = {Direction::Received};
        } else if (value("--direction=") == "sent") {
            options->directions = {Direction::Sent};
        } else if (!value(kRunOption).empty()) {
            options->run = value(kRunOption);
        } else if (arg == "--list") {
            options->list = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

QtMessageHandler g_qtMessages = nullptr;

// The offscreen platform's notes on what it cannot do say nothing of the run.
void QuietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")) ||
        text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    g_qtMessages(type, context, text);
}

// One run in this process; its exit code.
int RunOne(int& argc, char** argv, const Options& options)
{
    const size_t colon = options.run.find(':');
    const LargeShape* shape = FindShape(options.run.substr(0, colon));
    if (!shape || colon == std::string::npos)
        return 1;
    const Direction direction =
        options.run.substr(colon + 1) == "sent" ? Direction::Sent : Direction::Received;
    g_qtMessages = qInstallMessageHandler(QuietPlatformNotes);
    QApplication application(argc, argv);
    ShapeBench bench(*shape, direction, options.bytes);
    StepWatchdog watchdog(kRunBudget, [&](const std::string& step, double seconds) {
        bench.Report();
        std::string busy;
        if (const std::optional<double> ms = bench.BusySoFarMs())
            busy = " (the window thread away from its loop " + std::to_string(std::lround(*ms)) +
                   " ms at most)";
        std::printf("watchdog: %s: not done after %.0f s%s MISSED\n", step.c_str(), seconds,
                    busy.c_str());
    });
    const bool ran = bench.Run(watchdog);
    const bool met = bench.Report();
    std::fflush(stdout);
    std::fflush(stderr);
    // Not torn down: a worker still breaking a line would hold the end for
    // minutes, and the run has said all it has to say.
    _exit(!ran ? 1 : met ? 0 : 2);
}

struct RunResult
{
    std::string shape;
    Direction direction;
    int status = 0;  // as this program's exit code
    std::string verdict;
    double seconds = 0;
};

// Starts this program for one run and passes its output on; the run is
// killed when it outlives its budget and its own watchdog.
RunResult RunChild(const Options& options, const LargeShape& shape, Direction direction)
{
    RunResult result{shape.name, direction, 0, ""};
    std::printf("\n== %s, %s: %s\n", shape.name, DirectionName(direction), shape.what);
    std::fflush(stdout);
    int out[2];
    if (::pipe(out) != 0)
        return {shape.name, direction, 1, "failed: no pipe"};
    const std::string run = std::string(kRunOption) + shape.name + ":" + DirectionName(direction);
    const std::string bytes = "--bytes=" + std::to_string(options.bytes);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const char* const args[] = {"bench_large_message", run.c_str(), bytes.c_str(), nullptr};
        ::execv("/proc/self/exe", const_cast<char* const*>(args));
        _exit(1);
    }
    ::close(out[1]);
    const Clock::time_point started = Clock::now();
    const Clock::time_point deadline = started + kRunBudget + kKillGrace;
    std::string pending;
    int targets = 0;
    int missed = 0;
    std::string watchdogLine;
    bool killed = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd readable{out[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) == 0) {
            ::kill(child, SIGKILL);
            killed = true;
            break;
        }
        char chunk[4096];
        const ssize_t got = ::read(out[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        std::fwrite(chunk, 1, static_cast<size_t>(got), stdout);
        std::fflush(stdout);
        pending.append(chunk, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            const bool target = line.rfind("target ", 0) == 0;
            targets += target;
            missed += target && line.find("MISSED") != std::string::npos;
            if (line.rfind("watchdog: ", 0) == 0)
                watchdogLine = line.substr(10, line.find(" MISSED") - 10);
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const std::string counts =
        std::to_string(missed) + " of " + std::to_string(targets) + " targets missed";
    if (killed) {
        result.status = 2;
        result.verdict = "killed: no end within the run's budget";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == StepWatchdog::kWatchdogExit) {
        result.status = 2;
        result.verdict = counts + ", then stopped: " + watchdogLine;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.verdict = "all " + std::to_string(targets) + " targets met";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
        result.status = 2;
        result.verdict = counts;
    } else {
        result.status = 1;
        result.verdict = WIFSIGNALED(status)
                             ? "failed: ended by signal " + std::to_string(WTERMSIG(status))
                             : "failed (see above)";
    }
    return result;
}

int RunAll(const Options& options)
{
    std::vector<RunResult> results;
    for (const LargeShape& shape : LargeShapes()) {
        if (!options.shapes.empty() &&
            std::find(options.shapes.begin(), options.shapes.end(), shape.name) ==
                options.shapes.end())
            continue;
        for (Direction direction : options.directions)
            results.push_back(RunChild(options, shape, direction));
    }
    std::printf("\n== every run, %zu bytes each (median of up to 5 runs per case)\n",
                options.bytes);
    int status = 0;
    for (const RunResult& result : results) {
        std::printf("%-12s %-9s %4.0f s  %s\n", result.shape.c_str(),
                    DirectionName(result.direction), result.seconds, result.verdict.c_str());
        status = status == 1 || result.status == 1 ? 1 : std::max(status, result.status);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ReadOptions(argc, argv, &options))
        return 1;
    if (options.list) {
        for (const LargeShape& shape : LargeShapes())
            std::printf("%-12s %s\n", shape.name, shape.what);
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!options.run.empty())
        return RunOne(argc, argv, options);
    return RunAll(options);
}
