// Tab through every window as a keyboard user does, by key events: each stop follows the one
// before in reading order, the windows whose order is easy to get wrong go exactly as listed, and
// the drum kit editor's boxes go in key order, down each column.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "audio_input_double.h"
#include "desk/core/live/frm_live.h"
#include "desk/instruments/frm_drum.h"
#include "desk/instruments/frm_ens.h"
#include "desk/media/frm_record.h"
#include "desk/settings/frm_properties.h"
#include "desk/wizard/frm_wizard.h"
#include "form_walk.h"
#include "run_fixture.h"
#include "tab_walk.h"

namespace velt::desk {
namespace {

using Names = std::vector<std::string>;

// The windows as the program loads them, with a fake engine for the live panel to run. The main
// window has no Tab stop (menus, toolbar and its link area).
class TabOrder : public test_run::RunTest {
  protected:
    TabOrder() {
        installFakeEngine();
        test::writeFile(G().TempProject, "[audio]\nAudioFile=\n");
        test::writeFile(G().TempTapFile, "");
    }

    // Every view of the shown form the user can Tab through (each wizard page, each tab of a tab
    // control), each walked from its first stop round to its last.
    std::vector<std::vector<ui::Control*>> cycles(ui::Form& f) {
        if (!f.Visible()) f.Show();
        std::vector<std::vector<ui::Control*>> found;
        if (auto* w = dynamic_cast<frmWizard*>(&f)) {
            form_walk::ForEachWizardPage(*w, ui, [&](int) { found.push_back(tab_walk::Cycle(f)); });
            return found;
        }
        for (ui::Control* c : f.controls()) {
            auto* tabs = dynamic_cast<ui::TabControl*>(c);
            if (tabs == nullptr || !tabs->Visible()) continue;
            for (int tab = 0; tab < tabs->Tabs(); ++tab) {
                tabs->setTab(tab);
                found.push_back(tab_walk::Cycle(f));
            }
            tabs->setTab(0);
            return found;
        }
        found.push_back(tab_walk::Cycle(f));
        // Panels and rows the user opens add stops: walk again with them open.
        if (auto* r = dynamic_cast<frmRecord*>(&f)) {
            ui.user().click(r->cmdMetronome);  // the metronome and master file panels unfold
            found.push_back(tab_walk::Cycle(f));
        } else if (auto* e = dynamic_cast<frmEns*>(&f)) {
            ui.user().click(e->chkActive(15));  // the drum row and the kit's name
            found.push_back(tab_walk::Cycle(f));
        }
        return found;
    }

    // The live panel closes by its Close button once its engine has answered.
    void closeLive(frmLive& f) {
        ui.user().click(f.cmdClose);
        ASSERT_TRUE(test_run::waitUntil(
            [&] { return test::readFile(statusFile()).rfind("-1.000", 0) == 0; }));
        ui.advance(56);
        EXPECT_FALSE(ui::isLoaded<frmLive>());
    }

    test_audio::FakeAudioInput meter;  // the recorder's level meter listens to it
};

// A form whose order goes back up once: from the bottom button to the top one. Into the frame
// and out of it to a button beside it reads on.
class frmShuffled : public ui::Form {
  public:
    frmShuffled() : Form("frmShuffled") {}
    ui::CommandButton cmdTop{this, "cmdTop"};
    ui::Frame fraBox{this, "fraBox"};
    ui::CommandButton cmdInside{this, "cmdInside"};
    ui::CommandButton cmdBeside{this, "cmdBeside"};
    ui::CommandButton cmdBottom{this, "cmdBottom"};

  protected:
    void design() override {
        Move(0, 0, 6000, 3000);
        cmdTop.Move(120, 120, 1200, 375);
        fraBox.Move(120, 600, 3000, 1200);
        cmdInside.setContainer(fraBox);
        cmdInside.Move(120, 300, 1200, 375);
        cmdBeside.Move(3300, 700, 1200, 375);
        cmdBottom.Move(120, 2000, 1200, 375);
        int tabIndex = 0;
        for (ui::Control* c : std::initializer_list<ui::Control*>{&cmdBottom, &cmdTop, &fraBox,
                                                                  &cmdInside, &cmdBeside})
            c->setTabIndex(tabIndex++);
    }
};

TEST(TabWalk, FindsTheStepsAgainstReadingOrder) {
    ui::test::Script ui;
    frmShuffled& f = ui::Load<frmShuffled>();
    f.Show();
    const std::vector<ui::Control*> cycle = tab_walk::Cycle(f);
    EXPECT_EQ(tab_walk::Names(cycle), (Names{"cmdBottom", "cmdTop", "cmdInside", "cmdBeside"}));
    EXPECT_EQ(tab_walk::AgainstReading(cycle), Names{"frmShuffled.cmdBottom -> cmdTop"});
    ui::forms::releaseAll();
}

// The drum kit editor's boxes lie in columns: a step from the foot of one column to the head of
// the next goes up, as reading a column does.
bool NextDrumColumn(const ui::Control& prev, const ui::Control& next) {
    auto box = [](const ui::Control& c) { return c.traceName().rfind("frmDrum.chkDrum(", 0) == 0; };
    const tab_walk::Place a = tab_walk::PlaceOf(prev), b = tab_walk::PlaceOf(next);
    return box(prev) && box(next) && b.left >= a.left + a.width;
}

TEST_F(TabOrder, EveryWindowTabsInReadingOrder) {
    std::vector<std::string> against;
    for (const auto& entry : form_walk::EveryForm()) {
        // The decoder and progress windows live while a decoder or a conversion runs, and have
        // one stop: Cancel.
        if (entry.name == "frmMP3" || entry.name == "frmStatus") continue;
        SCOPED_TRACE(entry.name);
        ui::Form& f = entry.load();
        for (const auto& cycle : cycles(f))
            for (const std::string& step : tab_walk::AgainstReading(cycle, NextDrumColumn))
                against.push_back(step);
        if (auto* live = dynamic_cast<frmLive*>(&f)) closeLive(*live);
        ui::forms::releaseAll();
    }
    EXPECT_EQ(against, std::vector<std::string>{});
}

TEST_F(TabOrder, RecorderLivePanelAndEnsembleEditorGoAsListed) {
    frmRecord& r = ui::Load<frmRecord>();
    r.Show();
    EXPECT_EQ(tab_walk::Names(tab_walk::Cycle(r)),
              (Names{"MMControl", "cmdThres", "cmdOK", "cmdHelp", "cmdCDPlayer", "cmdDevice",
                     "cmdMixer", "cmdMetronome"}));
    ui.user().click(r.cmdMetronome);  // the metronome and master file panels unfold
    EXPECT_EQ(tab_walk::Names(tab_walk::Cycle(r)),
              (Names{"MMControl", "txtTempo", "cmdTest", "txtTimeNum", "sldVolume", "cmdThres",
                     "cmdOK", "cmdHelp", "cmdCDPlayer", "cmdDevice", "cmdMixer", "txtMasterFile",
                     "cmdMasterBrowse", "cmdMasterEdit", "cmdMetronome"}));
    ui::Release<frmRecord>();

    G().PitchMode = 1;  // the note display's slider shows
    frmLive& live = ui::Load<frmLive>();
    live.Show();
    ASSERT_TRUE(test_run::waitUntil([&] { return !startedProjects().empty(); }));
    EXPECT_EQ(tab_walk::Names(tab_walk::Cycle(live)),
              (Names{"sldNote", "cboPatch", "cmdThres", "cmdMixer", "cmdClose", "cmdHelp"}));
    closeLive(live);

    frmEns& e = ui::Load<frmEns>();
    e.Show();
    ui.user().click(e.chkActive(15));  // the drum row and the kit's name
    Names expected;
    for (int row : {0, 1}) {
        const std::string n = "(" + std::to_string(row) + ")";
        for (const char* c : {"chkActive", "cboPatch", "txtChannel", "chkMute", "txtPoly",
                              "txtKeyMin", "sldNoteRange", "txtKeyMax"})
            expected.push_back(c + n);
        if (row == 0) expected.push_back("scrGrid");  // beside the first row
    }
    for (int row = 2; row < frmEns::kVisibleRows; ++row)
        expected.push_back("chkActive(" + std::to_string(row) + ")");
    for (const char* c : {"chkActive", "cboPatch", "txtChannel", "chkMute", "txtPoly", "txtKeyMin",
                          "sldNoteRange", "txtKeyMax"})
        expected.push_back(std::string(c) + "(15)");
    for (const char* c :
         {"txtDrumKit", "cmdDrumKitBrowse", "cmdDrumKitEdit", "txtKeyMin(16)", "sldNoteRange(16)",
          "txtKeyMax(16)", "cmdFullRange", "txtPatchMap", "cmdLoad", "cmdSaveAs", "chkAutoName",
          "chkSplitStereo", "cmdOK", "cmdCancel", "cmdApply", "cmdHelp"})
        expected.push_back(c);
    EXPECT_EQ(tab_walk::Names(tab_walk::Cycle(e)), expected);
}

// Tab goes down each column of drums in key order and on to the controls below; Shift+Tab from
// the first box goes back to them; Space ticks the box Tab reached and leaves its caption.
TEST_F(TabOrder, DrumKitBoxesTakeTabInKeyOrder) {
    frmDrum& f = ui::Load<frmDrum>();
    f.Show();
    Names expected;
    for (int i = f.chkDrum.LBound(); i <= f.chkDrum.UBound(); ++i)
        expected.push_back("chkDrum(" + std::to_string(i) + ")");
    for (const char* c :
         {"txtDrumKit", "cmdLoad", "chkAutoName", "txtPitchMode", "cmdOK", "cmdCancel", "cmdHelp"})
        expected.push_back(c);
    EXPECT_EQ(tab_walk::Names(tab_walk::Cycle(f)), expected);

    ASSERT_EQ(f.ActiveControl(), &f.chkDrum(0));
    ASSERT_TRUE(tab_walk::Press(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(f.ActiveControl(), &f.cmdHelp);
    ASSERT_TRUE(tab_walk::Press(Qt::Key_Tab));
    ASSERT_TRUE(tab_walk::Press(Qt::Key_Tab));
    ASSERT_EQ(f.ActiveControl(), &f.chkDrum(1));
    const std::string caption = f.chkDrum(1).Caption();
    const int before = f.chkDrum(1).Value();
    ASSERT_TRUE(tab_walk::Press(Qt::Key_Space));
    EXPECT_EQ(f.chkDrum(1).Value(), before == 1 ? 0 : 1);
    EXPECT_EQ(f.chkDrum(1).Caption(), caption);
}

}  // namespace
}  // namespace velt::desk
