/*
 * The drum kit editor: a grid of check boxes, one per drum note, whose captions come from the
 * install folder's percussion.txt, plus a kit name box, a polyphony box with its spinner, and
 * buttons to open, save and apply the kit. Form_Load fills the window from the global ensemble
 * state, and Apply writes the kit back there and into the ensemble editor when that window is
 * loaded. The KitLoading flag is set while the code sets boxes itself, so those changes neither
 * play drums nor rename the kit. The enabled states of Apply and Save track unapplied and unsaved
 * edits: edited() turns both on, and Apply, Save and Load each turn their own off again.
 */
#include "desk/instruments/frm_drum.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "desk/core/global.h"
#include "desk/core/help_topics.h"
#include "desk/core/shared/data_lists.h"
#include "desk/core/shared/drum_kit_file.h"
#include "desk/core/shared/drum_list.h"
#include "desk/core/shared/ensemble_file.h"
#include "desk/core/shared/message.h"
#include "desk/core/shared/test_tones.h"
#include "desk/core/shared/text_pieces.h"
#include "desk/core/shared/tools.h"
#include "desk/instruments/frm_ens.h"
#include "desk/ui/dialogs/message_box.h"

namespace velt::desk {

namespace {

constexpr const char* kTitle = "Edit Drum Kit";
constexpr const char* kKitFilter = "Drum Kits (*.vdk)|*.vdk|All Files (*.*)|*.*";
constexpr int kColumns = 4;
constexpr int kNotes = kDrumNoteMax - kDrumNoteMin + 1;
// Rows per column, rounded up so every note fits: for example, 47 notes in 4 columns give (47 + 3)
// / 4 = 12 rows, which leaves 11 boxes in the last column.
constexpr int kRowsPerColumn = (kNotes + kColumns - 1) / kColumns;

// The file name a dialog starts with: the kit's name, none for a kit that has no name yet.
std::string startingFileName(const std::string& kitName) {
    // SetKitName writes "[unnamed]" for a kit of several drums, so the dialog then starts with an
    // empty name instead of "[unnamed].vdk".
    return kitName == "[unnamed]" ? "" : kitName + ".vdk";
}

}  // namespace

// Box index i stands for note kDrumNoteMin + i; each handler elsewhere relies on this mapping.
frmDrum::frmDrum() : Form("frmDrum") {
    for (int i = 0; i < kNotes; ++i) chkDrum.add(i);
    chkDrum.on(&ui::CheckBox::Click, [this](int Index) { chkDrum_Click(Index); });
    chkAutoName.Click = [this] { chkAutoName_Click(); };
    txtPitchMode.Change = [this] { txtPitchMode_Change(); };
    txtPitchMode.GotFocus = [this] { txtPitchMode_GotFocus(); };
    txtPitchMode.KeyPress = [this](int& KeyAscii) { txtPitchMode_KeyPress(KeyAscii); };
    txtPitchMode.LostFocus = [this] { txtPitchMode_LostFocus(); };
    spnPitchMode.UpClick = [this] { spnPitchMode_UpClick(); };
    spnPitchMode.DownClick = [this] { spnPitchMode_DownClick(); };
    cmdApply.Click = [this] { cmdApply_Click(); };
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
    cmdHelp.Click = [this] { cmdHelp_Click(); };
    cmdLoad.Click = [this] { cmdLoad_Click(); };
    cmdSaveAs.Click = [this] { cmdSaveAs_Click(); };
}

// Boxes fill the grid column first: box i sits in column i / kRowsPerColumn and row i %
// kRowsPerColumn. With 12 rows, box 13 lands in column 1, row 1, at x = 3100 and y = 600.
void frmDrum::design() {
    setCaption(kTitle);
    Move(0, 0, 12360, 6600);
    setHelpContextID(help_topic::DrumKitEditorWindow);

    fraDrums.Move(120, 120, 12120, 5100);
    fraDrums.setCaption("Select which drums to include in the kit");
    for (int i = 0; i < kNotes; ++i) {
        ui::CheckBox& box = chkDrum(i);
        box.setContainer(fraDrums);
        // Room for the longest drum name ("35 - Acoustic Bass Drum"), also in bold.
        box.Move(120 + (i / kRowsPerColumn) * 2980, 300 + (i % kRowsPerColumn) * 300, 2940, 285);
    }

    lblDrumKit.Move(120, 5385, 1200, 255);
    lblDrumKit.setCaption("Drum Kit:");
    txtDrumKit.Move(1320, 5340, 2760, 315);
    txtDrumKit.setToolTipText("Click a button to open or save the drum kit.");
    cmdLoad.Move(4140, 5340, 420, 315);
    cmdLoad.setCaption("...");
    cmdLoad.setToolTipText("Open Drum Kit");
    cmdSaveAs.Move(4620, 5340, 600, 315);
    cmdSaveAs.setCaption("Save");
    cmdSaveAs.setToolTipText("Save Drum Kit");
    chkAutoName.Move(5340, 5370, 1500, 255);
    chkAutoName.setCaption("Auto &Name");
    lblPitchMode.Move(7080, 5385, 1080, 255);
    lblPitchMode.setCaption("Polyphony:");
    txtPitchMode.Move(8160, 5340, 600, 315);
    spnPitchMode.Move(8760, 5340, 255, 315);
    spnPitchMode.setBuddy(txtPitchMode);
    spnPitchMode.setMin(1);
    spnPitchMode.setMax(128);

    cmdOK.Move(6720, 6060, 1275, 375);
    cmdOK.setCaption("OK");
    cmdOK.setDefault(true);
    cmdCancel.Move(8100, 6060, 1275, 375);
    cmdCancel.setCaption("&Cancel");
    cmdCancel.setCancel(true);
    cmdApply.Move(9480, 6060, 1275, 375);
    cmdApply.setCaption("&Apply");
    cmdHelp.Move(10860, 6060, 1275, 375);
    cmdHelp.setCaption("&Help");

    // Tab goes down each column of boxes, in key order, then along the rows below the grid.
    int tabIndex = 0;
    // The boxes are numbered in index order, and the layout puts consecutive indexes down a
    // column, so Tab walks down each column before moving to the next.
    fraDrums.setTabIndex(tabIndex++);
    for (int i = 0; i < kNotes; ++i) chkDrum(i).setTabIndex(tabIndex++);
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             &lblDrumKit, &txtDrumKit, &cmdLoad, &cmdSaveAs, &chkAutoName, &lblPitchMode,
             &txtPitchMode, &spnPitchMode, &cmdOK, &cmdCancel, &cmdApply, &cmdHelp, &cdlFile})
        c->setTabIndex(tabIndex++);
}

// Any Click or Change handlers fired by the setters below run with KitLoading on, so no drum plays
// and the name box is not rewritten. Apply and Save are then disabled at the end, so the window
// opens with nothing marked as edited.
void frmDrum::Form_Load() {
    Global& g = G();
    KitLoading = true;
    chkAutoName.setValue(g.EnsAutoName != 0 ? 1 : 0);
    txtPitchMode.setText(std::to_string(std::clamp(g.EnsPoly[kPercussionRow], kPolyMin, kPolyMax)));
    // The kit name comes from the ensemble editor that opened this window; without one, from
    // the working ensemble (an unloaded editor is not loaded just to read it).
    txtDrumKit.setText(ui::isLoaded<frmEns>() ? ui::forms::get<frmEns>().txtDrumKit.Text()
                                              : g.EnsKitName);
    for (const std::string& line : ReadDataLines(g.InstallFolder + "percussion.txt")) {
        const int note = LeadingNumber(line);
        if (note >= kDrumNoteMin && note <= kDrumNoteMax)
            chkDrum(note - kDrumNoteMin).setCaption(line);
    }
    // SetDrumChecks only ticks boxes. This works here because the boxes start unticked on load.
    SetDrumChecks(g.EnsDrumKit);
    KitLoading = false;
    cmdApply.setEnabled(false);
    cmdSaveAs.setEnabled(false);
}

void frmDrum::edited() {
    cmdApply.setEnabled(true);
    cmdSaveAs.setEnabled(true);
}

// Ticks and bolds each note in the list but never clears a box, so a caller that replaces a kit
// has to untick every box first, as cmdLoad_Click does.
void frmDrum::SetDrumChecks(const std::string& list) {
    for (int note : ParseDrumList(list)) {
        chkDrum(note - kDrumNoteMin).setValue(1);
        chkDrum(note - kDrumNoteMin).setFontBold(true);
    }
}

// Notes come out in ascending order because the boxes are scanned by index. An empty return means
// "refused, already reported", and every caller stops on it.
std::string frmDrum::GetDrumList() {
    std::vector<int> notes;
    for (int i = 0; i < kNotes; ++i)
        if (chkDrum(i).Value() == 1) notes.push_back(i + kDrumNoteMin);
    if (notes.empty()) {
        ShowMessage("Drum kit must contain at least one drum.", ui::Exclamation, kTitle,
                    help_topic::DrumKitEditorWindow);
        return "";
    }
    return FormatDrumList(notes);
}

// With one drum ticked, the kit is named after it: "35 - Acoustic Bass Drum*" becomes "Acoustic
// Bass Drum" once the number prefix and the trailing '*' are dropped.
void frmDrum::SetKitName() {
    int ticked = 0;
    int only = -1;
    for (int i = 0; i < kNotes; ++i) {
        if (chkDrum(i).Value() == 1) {
            ++ticked;
            only = i;
        }
    }
    if (ticked == 0) {
        txtDrumKit.setText("[empty]");
    } else if (ticked > 1) {
        txtDrumKit.setText("[unnamed]");
    } else {
        // The drum's name after "NN - "; a caption without " - " names the kit whole.
        std::string name = chkDrum(only).Caption();
        const size_t dash = name.size() > 1 ? name.find(" - ", 1) : std::string::npos;
        if (dash != std::string::npos) name = name.substr(dash + 3);
        if (!name.empty() && name.back() == '*') name.pop_back();
        txtDrumKit.setText(name);
    }
}

// Bold always follows the tick. Only a tick made by the user plays the drum, and the global flag
// that suppresses MIDI errors is set before the sound is played.
void frmDrum::chkDrum_Click(int Index) {
    edited();
    ui::CheckBox& box = chkDrum(Index);
    if (box.Value() == 1) {
        box.setFontBold(true);
        if (!KitLoading) {
            G().SuppressMidiErrors = true;
            PlayDrumSound(Index + kDrumNoteMin);
        }
    } else {
        box.setFontBold(false);
    }
    if (chkAutoName.Value() == 1 && !KitLoading) SetKitName();
}

// This enables Apply but not Save, so the Save button only reacts to changes in the drums and the
// polyphony.
void frmDrum::chkAutoName_Click() {
    cmdApply.setEnabled(true);
    if (chkAutoName.Value() == 1 && !KitLoading) SetKitName();
}

void frmDrum::txtPitchMode_Change() {
    edited();
}

void frmDrum::txtPitchMode_GotFocus() {
    txtPitchMode.setSelStart(0);
    txtPitchMode.setSelLength(static_cast<int>(txtPitchMode.Text().size()));
}

// Only digits and Backspace (8) get through, because zeroing KeyAscii drops the key. Text that
// still ends up out of range is clamped by committedPoly.
void frmDrum::txtPitchMode_KeyPress(int& KeyAscii) {
    if (!(KeyAscii >= '0' && KeyAscii <= '9') && KeyAscii != 8) KeyAscii = 0;
}

void frmDrum::txtPitchMode_LostFocus() {
    txtPitchMode.setText(std::to_string(committedPoly()));
}

// Val's result is clamped to the polyphony range and then truncated. The negated test also catches
// NaN. For example, "200" gives kPolyMax, and "3.7" gives 3.
int frmDrum::committedPoly() {
    const double value = Val(txtPitchMode.Text());
    if (!(value >= kPolyMin)) return kPolyMin;  // empty, negative or not a number
    if (value > kPolyMax) return kPolyMax;
    return static_cast<int>(value);
}

// The box is stepped from the clamped value and then re-clamped, so pressing Up at kPolyMax stays
// at kPolyMax, and Up on an empty box gives kPolyMin + 1.
void frmDrum::spnPitchMode_UpClick() {
    txtPitchMode.setText(std::to_string(committedPoly() + 1));
    txtPitchMode_LostFocus();
    ui::DoEvents();
}

void frmDrum::spnPitchMode_DownClick() {
    txtPitchMode.setText(std::to_string(committedPoly() - 1));
    txtPitchMode_LostFocus();
    ui::DoEvents();
}

// The polyphony text is normalised before it is copied, so the ensemble editor's polyphony box
// gets the same clamped number the globals get. That editor's Apply is enabled so that it can
// commit the change in turn. Save is left as it is, since applying does not write a file.
void frmDrum::cmdApply_Click() {
    const std::string list = GetDrumList();
    if (list.empty()) return;
    txtPitchMode_LostFocus();  // the box's clamp runs before the value is committed
    Global& g = G();
    g.EnsDrumKit = list;
    g.EnsKitName = txtDrumKit.Text();
    g.EnsAutoName = chkAutoName.Value() == 1 ? 1 : 0;
    g.EnsPoly[kPercussionRow] = committedPoly();
    if (ui::isLoaded<frmEns>()) {
        frmEns& ens = ui::forms::get<frmEns>();
        ens.txtDrumKit.setText(txtDrumKit.Text());
        ens.txtPoly(kPercussionRow).setText(txtPitchMode.Text());
        ens.cmdApply.setEnabled(true);
    }
    cmdApply.setEnabled(false);
}

// The list is checked here first because Apply returns quietly on an empty list, and without this
// check Cancel would then close the window and lose the ticks.
void frmDrum::cmdOK_Click() {
    if (GetDrumList().empty()) return;
    cmdApply_Click();
    cmdCancel_Click();
}

void frmDrum::cmdCancel_Click() {
    unload();
}

void frmDrum::cmdHelp_Click() {
    ShowHelpTopic(help_topic::DrumKitEditorWindow);
}

// Save being enabled means there are unsaved edits. The name box and the remembered folder take
// the chosen file before it is read, and every box is cleared before the file's drums are ticked,
// with KitLoading on so nothing plays.
void frmDrum::cmdLoad_Click() {
    if (cmdSaveAs.Enabled()) {
        const int answer =
            ShowMessage("The current drumkit has been changed.  Do you want to save these changes?",
                        ui::YesNoCancel + ui::Question, kTitle);
        if (answer == ui::Cancel) return;
        // A save that did not happen ends the load: loading would discard the edits.
        if (answer == ui::Yes && !saveAs()) return;
    }
    Global& g = G();
    cdlFile.setDialogTitle("Open Drum Kit");
    cdlFile.setDefaultExt("*.vdk");
    cdlFile.setFilter(kKitFilter);
    cdlFile.setFileName(startingFileName(txtDrumKit.Text()));
    cdlFile.setFlags(4100);
    cdlFile.setInitDir(g.DrumKitFolder);
    if (cdlFile.ShowOpen() != ui::DialogResult::Ok) return;
    const std::string path = cdlFile.FileName();
    txtDrumKit.setText(BaseNameOf(path));
    g.DrumKitFolder = FolderOf(path);
    KitLoading = true;
    const DrumKitFile kit = ReadDrumKitFile(path);
    txtPitchMode.setText(std::to_string(kit.poly));
    for (int i = 0; i < kNotes; ++i) {
        chkDrum(i).setValue(0);
        chkDrum(i).setFontBold(false);
    }
    SetDrumChecks(kit.drumList);
    KitLoading = false;
    cmdApply.setEnabled(false);
    cmdSaveAs.setEnabled(false);
}

void frmDrum::cmdSaveAs_Click() {
    saveAs();
}

// Returns true only once the file is written, and cmdLoad_Click depends on this. An empty drum
// list, a cancelled dialog or a failed write all return false and leave the name box and the
// remembered folder untouched.
bool frmDrum::saveAs() {
    const std::string list = GetDrumList();
    if (list.empty()) return false;
    Global& g = G();
    cdlFile.setDialogTitle("Save Drum Kit As");
    cdlFile.setFileName(startingFileName(txtDrumKit.Text()));
    cdlFile.setFlags(2054);
    cdlFile.setInitDir(g.DrumKitFolder);
    cdlFile.setDefaultExt(".vdk");
    cdlFile.setFilter(kKitFilter);
    if (cdlFile.ShowSave() != ui::DialogResult::Ok) return false;
    const std::string path = cdlFile.FileName();
    txtPitchMode_LostFocus();  // never write an empty or out-of-range polyphony
    // The name box and the remembered folder take the file only once it is written: a refused
    // save leaves the kit as named before.
    if (int error = 0; !WriteDrumKitFile(path, list, committedPoly(), error)) {
        ShowMessage(SaveRefusedText("Unable to save the drum kit file", path, error),
                    ui::Exclamation, kTitle);
        return false;
    }
    txtDrumKit.setText(BaseNameOf(path));
    g.DrumKitFolder = FolderOf(path);
    cmdSaveAs.setEnabled(false);
    return true;
}

}  // namespace velt::desk
