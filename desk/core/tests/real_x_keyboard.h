// The real veltdesk in a real window system: an X server of its own (Xvfb on a free display) and
// a window manager that gives the focus to no window by itself (twm, the pointer parked on the
// bare desktop; Alt+F4 is its close). The user works by keys only (XTest through xdotool); after
// each window closes, the X server's input focus must be on the window under it, so that Tab,
// Enter and the Alt keys go on working. The program's devices are the test doubles, its folders
// the test's own.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "requirements.h"
#include "test_support.h"

extern char** environ;

namespace velt::desk::real_x {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A program started by the test, ended (and collected) when this goes, however the test ends.
class Started {
  public:
    Started(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& mine : env)
                replaced = replaced || mine.substr(0, mine.find('=')) == name;
            if (!replaced) environment.push_back(entry);
        }
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~Started() { end(); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool running() { return pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == 0; }
    // Asks it to end, then kills it if it has not ended within a few seconds.
    void end() {
        if (!running()) {
            pid_ = 0;
            return;
        }
        // Its process group: what it started in turn goes with it.
        kill(-pid_, SIGTERM);
        if (!waitFor([&] { return waitpid(pid_, &status_, WNOHANG) == pid_; }, 5s)) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
        pid_ = 0;
    }

  private:
    pid_t pid_ = -1;
    int status_ = 0;
};

inline std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

inline const std::string kMain = "Veltrane Rizaduzede MP3 to MIDI Converter";
inline const std::string kProject = "Edit Project";
inline const std::string kEnsemble = "Edit Ensemble";
inline const std::string kWizard = "New Project Wizard";

class RealXKeyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        VELT_REQUIRE(test::missingTools({"Xvfb", "twm", "xdotool", "xwininfo", "sox"}));
        // twm draws its titles in the server's "fixed" font.
        VELT_REQUIRE(test::missingFiles({"/etc/X11/fonts/misc/xfonts-base.alias"}));
        for (const char* sub : {"home", "cfg/Veltrane Rizaduzede", "data", "cd", "bin"})
            fs::create_directories(dir / sub);
        test::makePrivateFolder(dir / "run");
        // No MIDI editor to offer at start; no outside programs on the PATH (no web browser).
        test::writeFile(dir / "cfg" / "Veltrane Rizaduzede" / "settings.ini", "[Path]\nAS=1\n");
        // Fonts twm finds on a bare X server; new windows are placed without asking the user.
        test::writeFile(dir / "twmrc",
                        "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                        "IconFont \"fixed\"\nIconManagerFont \"fixed\"\nRandomPlacement\n"
                        "UsePPosition \"on\"\n"
                        // Its close, as a desktop's Alt+F4: it asks the window to close.
                        "\"F4\" = m : window : f.delete\n");
        // Eight seconds of plucked notes at 120 BPM: the engine finds their beat.
        std::string notes;
        for (int i = 0; i < 16; ++i)
            notes += (i > 0 ? " : " : " ") + std::string("synth 0.5 pluck ") +
                     std::to_string(440 + (i % 4) * 50);
        ASSERT_EQ(
            test::runCommand("sox -n -r 44100 -b 16 -c 1 " +
                             test::shellQuote((dir / "song.wav").string()) + notes + " gain -6")
                .exitCode,
            0);
        const std::string timing = "[timing]\nTempo=120\nTimeSignatureNumerator=4\nChordRes=4\n";
        test::writeFile(dir / "song.vpr", "[audio]\nAudioFile=" + (dir / "song.wav").string() +
                                              "\n[midi]\nMidiFile=" + (dir / "song.mid").string() +
                                              "\n" + timing + "[other]\nVprFormat=3\n");
        // Without an audio file: a live run.
        test::writeFile(dir / "live.vpr", "[audio]\nAudioFile=\n[midi]\nMidiFile=\n" + timing +
                                              "[other]\nVprFormat=3\n");

        // The server writes its display number when it is ready for clients.
        const fs::path number = dir / "display";
        server = std::make_unique<Started>(
            std::vector<std::string>{"sh", "-c",
                                     "exec Xvfb -displayfd 3 -screen 0 \"$2\"x24 -nolisten "
                                     "tcp 3>\"$0\" 2>\"$1\"",
                                     number.string(), (dir / "xvfb.log").string(), screen},
            std::vector<std::string>{});
        ASSERT_TRUE(waitFor([&] { return !trimmed(test::readFile(number)).empty(); }, 60s))
            << "Xvfb gave no display: " << test::readFile(dir / "xvfb.log");
        display = ":";
        display += trimmed(test::readFile(number));
        const int bare = rootChildren();
        manager = std::make_unique<Started>(
            std::vector<std::string>{"twm", "-f", (dir / "twmrc").string()},
            std::vector<std::string>{"DISPLAY=" + display, "HOME=" + (dir / "home").string(),
                                     "LANG=C"});
        ASSERT_TRUE(waitFor([&] { return rootChildren() > bare; }, 60s)) << "twm did not start";
        ASSERT_EQ(x("xdotool mousemove 0 0").exitCode, 0);  // on the bare desktop
    }
    void TearDown() override {
        program.reset();
        manager.reset();
        server.reset();
    }

    int rootChildren() {
        const std::string out = x("xwininfo -root -children 2>/dev/null").output;
        std::istringstream in(out);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find("  0x") == 0 || line.find("     0x") == 0) ++count;
        return count;
    }
    test::CommandResult x(const std::string& command) {
        return test::runCommand("DISPLAY=" + display + " " + command);
    }

    // `installFolder`, when given, stands for the folder of the program's helpers and data.
    void startProgram(const std::string& project, const std::string& installFolder = "") {
        const std::string d = dir.path().string();
        std::vector<std::string> args{(test::binDir() / "veltdesk").string()};
        if (!installFolder.empty()) args.push_back("/dir=" + installFolder);
        if (!project.empty()) args.push_back(project);
        program = std::make_unique<Started>(
            args, std::vector<std::string>{
                      "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "HOME=" + d + "/home",
                      "PATH=" + d + "/bin", "XDG_RUNTIME_DIR=" + d + "/run",
                      "XDG_CONFIG_HOME=" + d + "/cfg", "XDG_DATA_HOME=" + d + "/data",
                      "VELTRANE_WAVEIN_FILE=" + d + "/song.wav",
                      "VELTRANE_WAVEOUT_LOG=" + d + "/waveout.log",
                      "VELTRANE_MIDIOUT_LOG=" + d + "/midi.log", "VELTRANE_CD_DRIVES=" + d + "/cd",
                      "VELTRANE_SYSTEM_DIR=" + test::binDir().string()});
    }

    // The title of the window that has the X input focus; "" when none has it.
    // The project's audio plays on the test's sound output.
    bool playing() {
        return test::readFile(dir / "waveout.log").find(" play ") != std::string::npos;
    }
    std::string focused() {
        test::CommandResult r = x("xdotool getwindowfocus getwindowname 2>/dev/null");
        return r.exitCode == 0 ? trimmed(r.output) : "";
    }
    // The X window that has the input focus, by its number.
    std::string focusedWindow() {
        test::CommandResult r = x("xdotool getwindowfocus 2>/dev/null");
        return r.exitCode == 0 ? trimmed(r.output) : "";
    }
    bool focusOn(const std::string& titleStart, std::chrono::seconds limit = 30s) {
        return waitFor([&] { return focused().rfind(titleStart, 0) == 0; }, limit);
    }
    // The focus on that window, and still there a moment later: the program has taken in the
    // activation, so that keys typed now reach it.
    bool settledOn(const std::string& titleStart) {
        if (!focusOn(titleStart)) return false;
        int steady = 0;
        return waitFor(
            [&] {
                steady = focused().rfind(titleStart, 0) == 0 ? steady + 1 : 0;
                return steady >= 6;
            },
            30s);
    }
    // Keys, one press after another, to whatever window has the focus.
    void keys(const std::string& sequence) {
        ASSERT_EQ(x("xdotool key --delay 150 " + sequence).exitCode, 0) << sequence;
    }
    // The window titled `window`, opened by `open` typed on the window titled `from`.
    void opens(const std::string& from, const std::string& open, const std::string& window) {
        ASSERT_TRUE(settledOn(from));
        keys(open);
        // Keys typed the moment the window got the focus may come before the program has taken
        // it in; like a user, the test types them again when nothing opened.
        for (int attempt = 0; attempt < 3 && !focusOn(window, 3s); ++attempt) keys(open);
        ASSERT_TRUE(focusOn(window)) << window << " did not open (focus: '" << focused() << "')";
    }
    // A modal window that opens on `open` and closes on `close`; then the keyboard must be on
    // the window titled `under`. When it is not, the test gives that window the focus itself
    // (as a user's click would) and goes on with the next window.
    void road(const std::string& what, const std::string& open, const std::string& window,
              const std::string& close, const std::string& under) {
        SCOPED_TRACE(what);
        if (!open.empty()) {
            ASSERT_NO_FATAL_FAILURE(opens(under, open, window));
        }
        ASSERT_TRUE(focusOn(window)) << window << " did not open (focus: '" << focused() << "')";
        if (!close.empty()) keys(close);
        if (!focusOn(under)) {
            ADD_FAILURE() << what << ": after " << window << " closed the X input focus is on '"
                          << focused() << "', not on " << under;
            giveFocusTo("^" + under);
            ASSERT_TRUE(focusOn(under));
        }
    }
    // Gives the shown window whose title matches `pattern` the X input focus, as a click would.
    void giveFocusTo(const std::string& pattern) {
        x("xdotool search --onlyvisible --name " + test::shellQuote(pattern) + " windowfocus");
    }
    bool helpFocused() {
        const std::string f = focused();
        return f.size() >= 13 && f.compare(f.size() - 13, 13, "Veltrane Help") == 0;
    }
    // From the project editor: Polyphony on the Pitch tab; on the MIDI tab "I know what
    // instruments..." (the option group is the fifth stop after the tab strip), then Edit
    // Ensemble, six stops further.
    void openEnsembleEditor() {
        ASSERT_TRUE(settledOn(kProject));
        keys("alt+p alt+y alt+m Tab Tab Tab Tab Tab Down");
        opens(kProject, "Tab Tab Tab Tab Tab Tab space", kEnsemble);
    }
    // The wizard's Next until the page titled `page`.
    void nextUntil(const std::string& page) {
        for (int step = 0; step < 10 && focused() != page; ++step) {
            const std::string before = focused();
            keys("alt+n");
            waitFor([&] { return focused() != before; }, 5s);
            ASSERT_TRUE(settledOn(kWizard)) << "focus: '" << focused() << "'";
        }
        ASSERT_EQ(focused(), page);
    }

    struct Frame {
        int left = 0, top = 0, width = 0, height = 0;
    };
    // Where the window titled `titleStart` lies on the screen (its client area).
    Frame frameOf(const std::string& titleStart) {
        const std::string out =
            x("xdotool search --onlyvisible --name " + test::shellQuote("^" + titleStart) +
              " getwindowgeometry --shell 2>/dev/null")
                .output;
        Frame f;
        auto value = [&](const std::string& name) {
            const size_t at = out.find("\n" + name + "=");
            return at == std::string::npos ? 0 : std::stoi(out.substr(at + name.size() + 2));
        };
        f.left = value("X");
        f.top = value("Y");
        f.width = value("WIDTH");
        f.height = value("HEIGHT");
        return f;
    }

    // The area two frames share, in pixels.
    static long overlap(const Frame& a, const Frame& b) {
        const long w =
            std::max(0, std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left));
        const long h =
            std::max(0, std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top));
        return w * h;
    }
    // How much of the window titled `under` the one titled `over` covers, in pixels.
    long covered(const std::string& under, const std::string& over) {
        return overlap(frameOf(under), frameOf(over));
    }
    long area(const std::string& title) {
        const Frame f = frameOf(title);
        return long(f.width) * f.height;
    }

    std::string screen = "1280x1024";  // the X server's screen, set before SetUp
    test::TempDir dir;
    std::string display;
    std::unique_ptr<Started> server, manager, program;
};

}  // namespace velt::desk::real_x
