// The engine as a separate process: any run, and the live run of the live tests (input from a WAV
// file through the file device, notes to the MIDI log device).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "command_writers.h"
#include "engine_fixtures.h"
#include "midicsv_reader.h"
#include "test_support.h"

extern char** environ;

namespace velt::engine::test {

// How the file input of a live run keeps pace.
enum class LivePace {
    FileSpeed,  // the engine's reads alone: the file is heard as fast as the engine runs
    WallClock,  // real time, and no further ahead of the engine's reads than one period
};

// The engine started as its own process with extra environment variables; ended by its id if a
// test leaves it running.
class EngineProcess {
  public:
    EngineProcess(const std::filesystem::path& project, const std::filesystem::path& status,
                  const std::filesystem::path& command, std::vector<std::string> env = {}) {
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string engine = (velt::test::binDir() / "kvxvtpd64").string();
        std::vector<std::string> args = {engine, project.string(), status.string(),
                                         command.string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        started_ =
            posix_spawn(&pid_, engine.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;
    ~EngineProcess() {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return started_; }
    pid_t pid() const { return pid_; }
    bool running() {
        if (!started_ || ended_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return !ended_;
    }
    // Waits up to limit for the process to end; true when it did.
    bool waitForEnd(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !running();
    }
    int exitCode() const { return exitCode_; }

  private:
    pid_t pid_ = -1;
    bool started_ = false;
    bool ended_ = false;
    int exitCode_ = -1;
};

// The engine started as a live run with the file input and log output devices.
class LiveEngine : public EngineProcess {
  public:
    LiveEngine(const std::filesystem::path& wav, const std::filesystem::path& log,
               const std::filesystem::path& project, const std::filesystem::path& status,
               const std::filesystem::path& command, LivePace pace = LivePace::FileSpeed)
        : EngineProcess(project, status, command,
                        {"VELTRANE_WAVEIN_FILE=" + wav.string(),
                         pace == LivePace::FileSpeed ? "VELTRANE_WAVEIN_PACED=file"
                                                     : "VELTRANE_WAVEIN_PACED=engine",
                         "VELTRANE_MIDIOUT_LOG=" + log.string()}) {}
};

// The keys of the note-ons in a MIDI device log (one "ms status key velocity" line a message, in
// hex), in order.
inline std::vector<int> noteOnKeys(const std::vector<std::string>& log) {
    std::vector<int> keys;
    for (const std::string& line : log) {
        long ms = 0;
        unsigned status = 0, key = 0, velocity = 0;
        if (std::sscanf(line.c_str(), "%ld %x %x %x", &ms, &status, &key, &velocity) == 4 &&
            (status & 0xF0) == 0x90 && velocity > 0)
            keys.push_back(int(key));
    }
    return keys;
}

// Runs the engine live on a WAV file, its input at file speed, until the notes have come and the
// input reads silent again, or the notes stop coming, then cancels it; returns the MIDI device
// log. The input is paced by the engine's reads, so an engine starved on a busy machine hears
// every sample, later. The process is ended by its id if anything goes wrong on the way.
class PacedLiveRun {
  public:
    PacedLiveRun(const fs::path& folder, const fs::path& wav, const std::string& projectText)
        : log_(folder / "midi.log"),
          status_(folder / "status.txt"),
          command_(folder / "command.txt"),
          engine_(wav, log_, writeProject(folder / "live.vpr", projectText), status_, command_) {}

    // Waits (bounded) for `notes` note-ons in the log and the input level to read 0 (the silence
    // after the last note, or the file heard whole), cancels, and returns the log's lines; empty
    // when the run did not end as cancelled. A run that gives fewer notes is not waited for to the
    // bound: once it has heard sound or given a note, its input reading 0 and a few seconds
    // without a new note end the wait. The wait counts from this call, not from the start: the
    // runs are heard one after another, with file runs in between, and on a loaded machine the
    // earlier ones can take most of a minute.
    std::vector<std::string> playThrough(size_t notes) {
        using Clock = std::chrono::steady_clock;
        expected_ = notes;
        if (!engine_.started()) return {};
        const auto limit = Clock::now() + std::chrono::seconds(60);
        auto lastNote = Clock::now();
        bool soundHeard = false;
        while (Clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const size_t count = noteOns();
            if (count != got_) {
                got_ = count;
                lastNote = Clock::now();
            }
            const std::string line = velt::test::readFile(status_);
            if (line.empty()) continue;
            const bool silent = std::atof(line.c_str()) == 0;
            soundHeard = soundHeard || !silent;
            const bool begun = soundHeard || got_ > 0;  // not the silence before the first note
            if (silent && (got_ >= notes || (begun && Clock::now() - lastNote > kNoMoreNotes)))
                break;
        }
        EXPECT_TRUE(printfCommand(command_, "1"));
        const bool ended = engine_.waitForEnd(kCancelTaken);
        const std::string status = velt::test::readFile(status_);
        got_ = noteOns();
        if (!ended || engine_.exitCode() < 0 || statusValue(status) != "-1.000") {
            ADD_FAILURE() << "the run did not end as cancelled: "
                          << (ended ? "exit code " + std::to_string(engine_.exitCode())
                                    : std::string("still running"))
                          << ", status \"" << status << "\", " << heard();
            return {};
        }
        return velt::test::splitLines(velt::test::readFile(log_));
    }

    // How many note-ons the run gave against how many were expected, for failure messages.
    std::string heard() const {
        return std::to_string(got_) + " note-ons heard of " + std::to_string(expected_) +
               " expected";
    }

  private:
    // The input silent and no new note for this long: the run has given all it will.
    static constexpr std::chrono::seconds kNoMoreNotes{5};
    // A cancel is taken within 10 ms of audio; this bound only ends a run that ignores it.
    static constexpr std::chrono::seconds kCancelTaken{20};

    size_t noteOns() const {
        return noteOnKeys(velt::test::splitLines(velt::test::readFile(log_))).size();
    }

    fs::path log_, status_, command_;
    LiveEngine engine_;
    size_t expected_ = 0;
    size_t got_ = 0;
};

// A file run of the same audio and keys (a project's sections included); its MIDI file.
inline fs::path fileRunMidi(const fs::path& folder, const fs::path& wav, const std::string& keys) {
    fs::path midi = folder / "file.mid";
    EngineRun run = runEngine(writeProject(folder / "file.vpr", timedProject(wav, midi, keys)),
                              folder / "file-status.txt", folder / "file-command.txt");
    EXPECT_EQ(statusValue(run.status), "100000.000") << wav;
    return midi;
}

// The keys of the notes of a file run of the same audio and keys, in order.
inline std::vector<int> fileRunKeys(const fs::path& folder, const fs::path& wav,
                                    const std::string& keys) {
    return velt::test::readMidi(fileRunMidi(folder, wav, keys)).keysInOrder();
}

// The keys of the note-ons of a file run of the same audio and keys in the order the run wrote
// them, as a live run sends them (notes of one tick are not sorted by key).
inline std::vector<int> fileRunNoteOns(const fs::path& folder, const fs::path& wav,
                                       const std::string& keys) {
    std::vector<int> keysOn;
    for (const velt::test::MidiRecord& r :
         velt::test::readMidi(fileRunMidi(folder, wav, keys)).records)
        if (r.type == "Note_on_c" && r.values.size() == 3 && std::atoi(r.values[2].c_str()) > 0)
            keysOn.push_back(std::atoi(r.values[1].c_str()));
    return keysOn;
}

// One live run at file speed in its own folder, started at once so that several cases play side
// by side; read when asked.
class LiveLine {
  public:
    LiveLine(const fs::path& folder, const fs::path& wav, const std::string& keys)
        : run_((fs::create_directories(folder), folder), wav,
               "[audio]\nAudioFile=\n[pitch]\n" + keys) {}

    // The note-ons once `notes` have come and the input reads silent, or the notes stopped coming
    // (PacedLiveRun::playThrough); the run must end as cancelled.
    std::vector<int> noteOns(size_t notes) { return noteOnKeys(run_.playThrough(notes)); }
    std::string heard() const { return run_.heard(); }

  private:
    PacedLiveRun run_;
};

}  // namespace velt::engine::test
