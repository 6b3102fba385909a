// The shipped library: it loads, every symbol builds at every frame, and each symbol the app
// names has the parts and frame labels its code reads. Add a row to REQUIRED with every screen
// or control that starts using a symbol.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/assets/SymbolLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Clip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/SvgImage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"
#include "src/PaperFoldAnimationAsset.h"

using namespace rt;

namespace {

// Procedural symbols' generators, before the library first loads.
const bool paperGenerators = (frettle::PaperFoldAnimationAsset::registerGenerators(), true);

// What the symbol itself must be. A Clip is also a DisplayContainer, so Container here means a
// container that is not a clip, and the check works both ways: a symbol listed as Container fails
// if it comes out as a clip, and one listed as Clip fails if it has no timeline.
enum class Kind { Container, Clip };
// What a named part inside the symbol must be. Any asks just that the path leads to something,
// which suits parts whose type does not matter to the row. The other values also demand the type,
// and expectPart() maps each of them to one display class.
enum class Part { Any, Container, Clip, Text, Shape, Svg };

struct RequiredPart {
    // A dotted path of part names starting at the symbol's root. "picker.center.hoursPlaceholder"
    // goes from the symbol to picker, then to center, then to the placeholder, so renaming any of
    // the three breaks the row.
    std::string path;
    // Lets a row name a part without a type: {"hit"} is checked for presence alone.
    Part kind = Part::Any;
};

// One row of the table. Rows are filled by position, so the order of the fields matters: a new
// field belongs at the end with a default value, otherwise the existing rows would no longer line
// up.
struct Required {
    std::string symbol;
    Kind kind;
    std::vector<RequiredPart> parts;
    // Frame labels the clip must have. They are looked up on the symbol itself and not on its
    // parts, so the states of a nested button need a row for that button's own symbol. Labels on a
    // Container row are never looked at.
    std::vector<std::string> labels;
    // A lower bound, not an exact length: a row with 20 accepts a clip of 20 frames or more and
    // rejects one of 19. Like the labels, it counts for clips alone.
    int minFrames = 1;
};

// Copied into the rows of the buttons that can also be selected. It has to stay above REQUIRED,
// because the objects at this level are built from top to bottom and the rows would otherwise copy
// a list that does not exist yet.
const std::vector<std::string> BUTTON_STATES = {"on", "off", "onSelected", "offSelected",
                                                "disabled"};

// The table states a minimum: extra parts, labels and frames in a symbol pass unnoticed, while a
// missing one fails. For example, the HistoryUndoButtonAsset row asks for a clip of at least one
// frame that has a part named hit of any type and the labels off and on. Each path is looked up
// from the root by itself, so the order of parts within a row is free, and a child may be listed
// before its parent, as the keypad buttons of SettingsAsset are.
const std::vector<Required> REQUIRED = {
    // Controls.
    {"StandardButtonAsset", Kind::Clip, {{"hit"}, {"label", Part::Text}}, BUTTON_STATES},
    {"TabHeaderAsset",
     Kind::Clip,
     {{"hit"}, {"label", Part::Container}, {"label.txt", Part::Text}},
     {},
     2},
    {"PageIndicatorPageAsset", Kind::Clip, {{"hit"}}, {"off", "on", "offSelected", "onSelected"}},
    {"ListShadow", Kind::Container, {}, {}},
    {"MenuToggleIcon",
     Kind::Clip,
     {{"top", Part::Shape}, {"middle", Part::Shape}, {"bottom", Part::Shape}},
     {"menu", "close"},
     20},
    // The paper sheet.
    {"PaperFoldAnimationAsset",
     Kind::Clip,
     {{"sticker", Part::Clip}, {"anim", Part::Clip}},
     {},
     140},
    {"PaperFoldAnimation",
     Kind::Clip,
     {{"base", Part::Clip},
      {"baseShadow", Part::Shape},
      {"container", Part::Clip},
      {"leftShadow", Part::Shape},
      {"rightShadow", Part::Shape},
      {"lowerShadow", Part::Shape}},
     {},
     140},
    {"PaperFoldAnimationSticker", Kind::Clip, {}, {"off", "plus", "tick", "worry"}},
    // The splash.
    {"StartUpAsset", Kind::Container, {{"logo", Part::Container}}, {}},
    // Setting the period.
    {"SetFrettleAsset",
     Kind::Container,
     {{"bg"},
      {"header", Part::Container},
      {"footer", Part::Container},
      {"footer.backButton", Part::Clip},
      {"footer.okButton", Part::Clip},
      {"footer.nextButton", Part::Clip},
      {"tab1", Part::Clip},
      {"tab1.label.txt", Part::Text},
      {"tab2", Part::Clip},
      {"tab2.label.txt", Part::Text},
      {"tab1Help"},
      {"tab2Help"},
      {"divider"}},
     {}},
    {"SetFrettleBackButtonAsset", Kind::Clip, {{"hit"}}, {"off", "on", "disabled"}},
    {"SetFrettleOkButtonAsset", Kind::Clip, {{"hit"}}, {"off", "on", "disabled"}},
    {"SetFrettleNextButtonAsset", Kind::Clip, {{"hit"}}, {"off", "on", "disabled"}},
    {"SetTimeAsset",
     Kind::Container,
     {{"bg"},
      {"picker", Part::Container},
      {"picker.center", Part::Container},
      {"picker.center.hoursPlaceholder"},
      {"picker.center.minsPlaceholder"},
      {"picker.center.amPmPlaceholder"},
      {"picker.above", Part::Container},
      {"picker.above.hoursPlaceholder"},
      {"picker.above.minsPlaceholder"},
      {"picker.above.amPmPlaceholder"},
      {"picker.above.glass"},
      {"picker.below", Part::Container},
      {"picker.below.hoursPlaceholder"},
      {"picker.below.minsPlaceholder"},
      {"picker.below.amPmPlaceholder"},
      {"picker.below.glass"},
      {"picker.hoursHit", Part::Container},
      {"picker.minsHit", Part::Container},
      {"picker.amPmHit", Part::Container}},
     {}},
    {"SetTimePickerHoursAsset", Kind::Container, {{"label", Part::Text}}, {}},
    {"SetTimePickerMinsAsset", Kind::Container, {{"label", Part::Text}}, {}},
    {"SetTimePickerAmPmAsset", Kind::Container, {{"label", Part::Text}}, {}},
    {"SetTimePickerHoursSmallAsset", Kind::Container, {{"label", Part::Text}}, {}},
    {"SetTimePickerMinsSmallAsset", Kind::Container, {{"label", Part::Text}}, {}},
    {"SetTimePickerAmPmSmallAsset", Kind::Container, {{"label", Part::Text}}, {}},
    {"SetDurationAsset",
     Kind::Container,
     {{"bg"},
      {"duration", Part::Container},
      {"duration.button0", Part::Clip},
      {"duration.button0.text", Part::Text},
      {"duration.button1", Part::Clip},
      {"duration.button1.text", Part::Text},
      {"duration.button2", Part::Clip},
      {"duration.button2.text", Part::Text},
      {"duration.button3", Part::Clip},
      {"duration.button3.text", Part::Text}},
     {}},
    {"SetDurationButtonAsset", Kind::Clip, {{"hit"}, {"text", Part::Text}}, BUTTON_STATES},
    {"ForceSetTimeAsset",
     Kind::Container,
     {{"worryButton", Part::Clip}, {"worryButton.bg"}, {"worryButton.content"}},
     {}},
    {"ForceSetTimeButtonAsset", Kind::Clip, {{"hit"}, {"bg"}, {"content"}}, {"off", "on"}},
    // The main menu.
    {"MenuAsset",
     Kind::Container,
     {{"menuButton", Part::Clip},
      {"menuButton.icon", Part::Clip},
      {"title", Part::Container},
      {"headerBackground", Part::Container},
      {"menuPanel", Part::Container},
      {"menuPanel.bg", Part::Shape},
      {"menuPanel.buttonBg", Part::Shape},
      {"menuPanel.shadow", Part::Container},
      {"menuPanel.logoGroup", Part::Container},
      {"menuPanel.homeButton.label.text", Part::Text},
      {"menuPanel.setTimeButton.label.text", Part::Text},
      {"menuPanel.historyButton.label.text", Part::Text},
      {"menuPanel.settingsButton.label.text", Part::Text},
      {"menuPanel.aboutButton.label.text", Part::Text},
      {"menuPanel.helpButton.label.text", Part::Text},
      {"menuPanel.creditsButton.label.text", Part::Text}},
     {}},
    {"MenuButtonAsset", Kind::Clip, {{"hit"}, {"icon", Part::Clip}}, {"off", "on"}},
    // My Worries and its first-time help.
    {"MyWorriesAsset",
     Kind::Container,
     {{"toggleButton", Part::Clip},
      {"toggleButton.icon", Part::Clip},
      {"headerBackground", Part::Container},
      {"headerIcon", Part::Container},
      {"title", Part::Container},
      {"panel", Part::Container},
      {"panel.bg", Part::Container},
      {"panel.contextHelp", Part::Container},
      {"panel.shadow", Part::Container}},
     {}},
    {"MyWorriesToggleButtonAsset", Kind::Clip, {{"hit"}, {"icon", Part::Clip}}, {"off", "on"}},
    {"MyWorriesToggleIcon", Kind::Clip, {}, {"closed", "open"}, 20},
    {"WorriesListWorryItem",
     Kind::Container,
     {{"bg", Part::Shape},
      {"text", Part::Text},
      {"count", Part::Container},
      {"count.text", Part::Text},
      {"count.background", Part::Shape}},
     {}},
    // The history.
    {"HistoryAsset",
     Kind::Container,
     {{"bg", Part::Container},
      {"header"},
      {"backButton", Part::Clip},
      {"backButton.hit"},
      {"shadow"},
      {"noHistory", Part::Container},
      {"noHistory.bg"},
      {"noHistory.okButton"},
      {"noHistory.text"},
      {"undoStrip", Part::Container},
      {"undoStrip.undoButton", Part::Clip}},
     {}},
    {"HistoryUndoButtonAsset", Kind::Clip, {{"hit"}}, {"off", "on"}},
    {"HistoryListWorryItem",
     Kind::Container,
     {{"bg", Part::Shape},
      {"text", Part::Text},
      {"dateText", Part::Text},
      {"count", Part::Container},
      {"count.text", Part::Text},
      {"count.background", Part::Shape},
      {"deleteButton"}},
     {}},
    {"HistoryDetailAsset", Kind::Container, {{"bg", Part::Container}, {"lowerFade"}}, {}},
    {"HistoryDetailWorryAsset",
     Kind::Container,
     {{"bg", Part::Shape},
      {"worryText", Part::Text},
      {"statusText", Part::Text},
      {"count", Part::Container},
      {"count.text", Part::Text},
      {"count.background", Part::Shape}},
     {}},
    {"MyWorriesOnboardingAsset",
     Kind::Container,
     {{"bg", Part::Shape}, {"pointer", Part::Shape}, {"icon"}, {"text"}, {"gotIt"}},
     {}},
    // The home screen.
    {"HomeAsset",
     Kind::Container,
     {{"page", Part::Shape},
      {"header", Part::Container},
      {"addButton", Part::Clip},
      {"addButton.bg"},
      {"addButton.content", Part::Container},
      {"addButton.content.label", Part::Container},
      {"worryButton", Part::Clip},
      {"worryButton.bg"},
      {"worryButton.content", Part::Container},
      {"worryButton.content.ring", Part::Container},
      {"worryButton.content.lockIcon", Part::Container},
      {"worryButton.content.lockIcon.shape"},
      {"worryButton.content.circle", Part::Container},
      {"worryButton.content.circle.fill"},
      {"worryButton.content.greyCircle", Part::Container},
      {"worryButton.content.greyCircle.fill"},
      {"worryButton.content.title", Part::Container},
      {"worryButton.content.title.label", Part::Container},
      {"worryButton.content.title.label.text", Part::Text},
      {"worryButton.content.clockIcon", Part::Container},
      {"worryButton.content.titleWithFrettle", Part::Container},
      {"worryButton.content.titleWithFrettle.label", Part::Container},
      {"worryButton.content.titleWithFrettle.label.text", Part::Text}},
     {}},
    // Adding a worry, and the worry card it writes on.
    {"EditWorryAsset",
     Kind::Container,
     {{"bg"},
      {"header", Part::Container},
      {"header.title"},
      {"worryText", Part::Container},
      {"footer", Part::Container},
      {"footer.backButton", Part::Clip},
      {"footer.okButton", Part::Clip},
      {"complete", Part::Clip},
      {"complete.bg"}},
     {}},
    {"EditWorryBackButtonAsset", Kind::Clip, {{"hit"}}, {"off", "on", "disabled"}},
    {"EditWorryOkButtonAsset", Kind::Clip, {{"hit"}}, {"off", "on", "disabled"}},
    {"EditWorryCompleteAsset", Kind::Clip, {{"bg"}}, {"off", "on"}},
    {"ReviewWorryContentAsset",
     Kind::Container,
     {{"text", Part::Text},
      {"count", Part::Container},
      {"count.text", Part::Text},
      {"count.background"},
      {"addActionsButton", Part::Clip}},
     {}},
    {"AddActionsButtonAsset", Kind::Clip, {{"hit"}}, {"off", "on", "disabled"}},
    // Going through the worries.
    {"ReviewWorryAsset",
     Kind::Container,
     {{"bg", Part::Container},
      {"header", Part::Container},
      {"header.timer", Part::Container},
      {"header.timer.hands"},
      {"backButton", Part::Clip},
      {"pageCount", Part::Container},
      {"pageCount.text", Part::Text},
      {"expandedPaperSize"},
      {"expandedWorryHelp", Part::Container},
      {"expandedWorryHelp.shadow"},
      {"scrunchedHelp"},
      {"flickedFeedback"},
      {"noWorries", Part::Container},
      {"noWorries.bg"},
      {"noWorries.okButton"},
      {"noWorries.text"},
      {"finished", Part::Container},
      {"finished.bg"},
      {"finished.okButton"},
      {"finished.text"},
      {"finished.icon"}},
     {}},
    {"ReviewBackButtonAsset", Kind::Clip, {{"hit"}}, {"off", "on", "disabled"}},
    // Adding an action.
    {"AddActionAsset",
     Kind::Container,
     {{"bg"},
      {"header", Part::Container},
      {"worry", Part::Container},
      {"worry.text", Part::Text},
      {"worry.count", Part::Container},
      {"worry.count.text", Part::Text},
      {"worry.count.background"},
      {"action", Part::Container},
      {"action.placeholderText", Part::Text},
      {"footer", Part::Container},
      {"footer.backButton", Part::Clip},
      {"footer.okButton", Part::Clip}},
     {}},
    // The actions of an expanded worry.
    {"ActionListAsset",
     Kind::Container,
     {{"bg"}, {"lowerFade"}, {"noActionsBg", Part::Container}},
     {}},
    {"ActionListItemAsset",
     Kind::Container,
     {{"bg"}, {"actionText", Part::Text}, {"dateText", Part::Text}},
     {}},
    // The intro and its onboarding pages.
    {"IntroAsset",
     Kind::Container,
     {{"header"},
      {"footer", Part::Container},
      {"footer.skipButton", Part::Clip},
      {"footer.skipButton.label", Part::Text},
      {"footer.dontShowButton", Part::Clip}},
     {}},
    {"IntroSkipButtonAsset",
     Kind::Clip,
     {{"hit"}, {"label", Part::Text}},
     {"off", "on", "disabled"}},
    {"IntroDontShowButtonAsset", Kind::Clip, {{"hit"}}, BUTTON_STATES},
    {"IntroFrettleLogo", Kind::Container, {}, {}},
    {"IntroHelp01WelcomeAsset", Kind::Container, {}, {}},
    {"IntroHelp02SetTimeAsset", Kind::Container, {}, {}},
    {"IntroHelp03AddWorryAsset", Kind::Container, {}, {}},
    {"IntroHelp04StartAsset", Kind::Container, {}, {}},
    {"IntroHelp02TimeIcon", Kind::Container, {}, {}},
    // The home and review help overlays.
    {"HelpToggleAsset",
     Kind::Clip,
     {{"hit"}, {"helpIcon", Part::Container}, {"closeIcon", Part::Container}},
     {"off", "on", "offSelected", "onSelected"}},
    {"HelpPanelShapeAsset", Kind::Clip, {}, {}, 20},
    {"HomeHelpAsset",
     Kind::Container,
     {{"bg", Part::Shape},
      {"panel", Part::Container},
      {"panel.bg", Part::Container},
      {"panel.bg.rectangle", Part::Clip},
      {"panel.pointer", Part::Shape},
      {"addButton", Part::Container},
      {"addButton.content", Part::Container},
      {"worryButton", Part::Container},
      {"worryButton.content", Part::Container},
      {"toggleButton", Part::Clip},
      {"toggleButton.helpIcon", Part::Container},
      {"toggleButton.closeIcon", Part::Container}},
     {}},
    {"HomeHelpAddAsset", Kind::Container, {{"content", Part::Container}}, {}},
    {"HomeHelpFrettleAsset", Kind::Container, {{"content", Part::Container}}, {}},
    {"ReviewHelpAsset",
     Kind::Container,
     {{"bg", Part::Shape},
      {"panel.bg.rectangle", Part::Clip},
      {"panel.pointer", Part::Shape},
      {"skipButton", Part::Clip},
      {"skipButton.label", Part::Text},
      {"toggleButton", Part::Clip},
      {"toggleButton.helpIcon", Part::Container}},
     {}},
    {"ReviewHelpSkipButtonAsset", Kind::Clip, {{"hit"}, {"label", Part::Text}}, {"off", "on"}},
    {"ReviewHelpContent01Gestures", Kind::Container, {{"size", Part::Shape}}, {}},
    {"ReviewHelpContent02WorryTips", Kind::Container, {{"size", Part::Shape}}, {}},
    // Icons.
    {"IconMenu", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconClose", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconHome", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconTime", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconHistory", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconSettings", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconInfo", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconHelp", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconCredits", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconPadlock", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconBack", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconTick", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconPlus", Kind::Container, {{"icon", Part::Svg}}, {}},
    {"IconWorry", Kind::Container, {{"icon", Part::Svg}}, {}},
    // The settings screen and the lock screen.
    {"SettingsAsset",
     Kind::Container,
     {{"bg"},
      {"header", Part::Container},
      {"instructions", Part::Container},
      {"pinLock", Part::Container},
      {"pinLock.onOffButton", Part::Clip},
      {"pinLock.pinLockText", Part::Clip},
      {"notifications", Part::Container},
      {"notifications.onOffButton", Part::Clip},
      {"notifications.notificationsText", Part::Clip},
      {"sounds", Part::Container},
      {"sounds.onOffButton", Part::Clip},
      {"sounds.soundsText", Part::Clip},
      {"version", Part::Container},
      {"version.versionText", Part::Text},
      {"display", Part::Container},
      {"display.pinField0", Part::Clip},
      {"display.pinField1", Part::Clip},
      {"display.pinField2", Part::Clip},
      {"display.pinField3", Part::Clip},
      {"display.prompt", Part::Container},
      {"display.prompt.text", Part::Text},
      {"display.error", Part::Container},
      {"display.error.text", Part::Text},
      {"keypad.btn0", Part::Clip},
      {"keypad.btn0.label", Part::Text},
      {"keypad.btn1", Part::Clip},
      {"keypad.btn1.label", Part::Text},
      {"keypad.btn2", Part::Clip},
      {"keypad.btn2.label", Part::Text},
      {"keypad.btn3", Part::Clip},
      {"keypad.btn3.label", Part::Text},
      {"keypad.btn4", Part::Clip},
      {"keypad.btn4.label", Part::Text},
      {"keypad.btn5", Part::Clip},
      {"keypad.btn5.label", Part::Text},
      {"keypad.btn6", Part::Clip},
      {"keypad.btn6.label", Part::Text},
      {"keypad.btn7", Part::Clip},
      {"keypad.btn7.label", Part::Text},
      {"keypad.btn8", Part::Clip},
      {"keypad.btn8.label", Part::Text},
      {"keypad.btn9", Part::Clip},
      {"keypad.btn9.label", Part::Text},
      {"keypad.btnDelete", Part::Clip},
      {"keypad.btnBack", Part::Clip},
      {"keypad", Part::Container},
      {"backButton", Part::Clip},
      {"backButton.hit"}},
     {}},
    {"LoginAsset",
     Kind::Container,
     {{"bg"},
      {"keypad", Part::Container},
      {"display", Part::Container},
      {"display.pinField0", Part::Clip},
      {"display.pinField1", Part::Clip},
      {"display.pinField2", Part::Clip},
      {"display.pinField3", Part::Clip},
      {"display.prompt", Part::Container},
      {"display.prompt.text", Part::Text},
      {"display.error", Part::Container},
      {"display.error.text", Part::Text},
      {"keypad.btn0", Part::Clip},
      {"keypad.btn0.label", Part::Text},
      {"keypad.btn1", Part::Clip},
      {"keypad.btn1.label", Part::Text},
      {"keypad.btn2", Part::Clip},
      {"keypad.btn2.label", Part::Text},
      {"keypad.btn3", Part::Clip},
      {"keypad.btn3.label", Part::Text},
      {"keypad.btn4", Part::Clip},
      {"keypad.btn4.label", Part::Text},
      {"keypad.btn5", Part::Clip},
      {"keypad.btn5.label", Part::Text},
      {"keypad.btn6", Part::Clip},
      {"keypad.btn6.label", Part::Text},
      {"keypad.btn7", Part::Clip},
      {"keypad.btn7.label", Part::Text},
      {"keypad.btn8", Part::Clip},
      {"keypad.btn8.label", Part::Text},
      {"keypad.btn9", Part::Clip},
      {"keypad.btn9.label", Part::Text},
      {"keypad.btnDelete", Part::Clip},
      {"keypad.btnBack", Part::Clip}},
     {}},
    {"SettingsSwitchAsset", Kind::Clip, {}, {"off", "on"}},
    {"SettingsSwitchTextAsset", Kind::Clip, {}, {"off", "on"}},
    {"PinDotAsset", Kind::Clip, {}, {"off", "on"}},
    {"PinKeyAsset", Kind::Clip, {{"hit"}, {"label", Part::Text}}, {"off", "on", "disabled"}},
    {"PinDeleteKeyAsset", Kind::Clip, {{"hit"}}, {"off", "on", "disabled"}},
    {"PinBackKeyAsset", Kind::Clip, {{"hit"}}, {"off", "on", "disabled"}},
    {"SettingsBackButtonAsset", Kind::Clip, {{"hit"}}, {"off", "on", "disabled"}},
    // About, Credits and Emergency Help.
    {"AboutAsset",
     Kind::Container,
     {{"bg", Part::Container}, {"header"}, {"backButton", Part::Clip}},
     {}},
    {"CreditsAsset",
     Kind::Container,
     {{"bg", Part::Container}, {"header"}, {"backButton", Part::Clip}},
     {}},
    {"HelpAsset",
     Kind::Container,
     {{"bg", Part::Container}, {"header"}, {"backButton", Part::Clip}},
     {}},
    {"AboutContent", Kind::Container, {{"tallowbyHitArea"}}, {}},
    {"CreditsContentAsset", Kind::Container, {{"tallowbyLink"}, {"tallowbyLogoLink"}}, {}},
    {"HelpContentAsset1", Kind::Container, {}, {}},
    {"HelpContentAsset2",
     Kind::Container,
     {{"lifelineLink"}, {"lifelineLink.label", Part::Text}, {"lifelinePhone"}},
     {}},
    {"HelpContentAsset3",
     Kind::Container,
     {{"kidsHelpLink"}, {"kidsHelpLink.label", Part::Text}, {"kidsHelpPhone"}},
     {}},
    {"HelpContentAsset4",
     Kind::Container,
     {{"suicideLink"}, {"suicideLink.label", Part::Text}, {"suicidePhone"}},
     {}},
};

// Loaded once; procedural symbols' generators must be registered in SymbolGenerators::shared()
// before this runs.
const SymbolLibrary& library() {
    // A local static is built at the first call, which happens inside a running test and so after
    // the objects at file level are ready, including the one that registers the generators. If the
    // constructor throws, the static stays unbuilt and the next call tries again, so a library
    // that cannot load fails the tests that use it instead of stopping the program before they
    // start.
    static const auto instance = std::make_unique<SymbolLibrary>();
    return *instance;
}

// Relies on part() throwing when a path leads nowhere or ends at the wrong type, so the returned
// object can be ignored. The checks are EXPECT rather than ASSERT, which lets one run report every
// bad part of a symbol.
void expectPart(const DisplayContainer& asset, const RequiredPart& p) {
    // A new value of Part needs its own case here. Without one the switch would fall through to
    // the end and the rows using it would pass with nothing checked.
    switch (p.kind) {
        case Part::Any:
            // The untyped lookup proves that the path resolves and says nothing about the class at
            // its end.
            EXPECT_NO_THROW(asset.part(p.path));
            break;
        case Part::Container:
            EXPECT_NO_THROW(asset.part<DisplayContainer>(p.path));
            break;
        case Part::Clip:
            EXPECT_NO_THROW(asset.part<Clip>(p.path));
            break;
        case Part::Text:
            EXPECT_NO_THROW(asset.part<TextField>(p.path));
            break;
        case Part::Shape:
            EXPECT_NO_THROW(asset.part<Shape>(p.path));
            break;
        case Part::Svg:
            EXPECT_NO_THROW(asset.part<SvgImage>(p.path));
            break;
    }
}

// A picture of the asset at its frame, for comparing looks.
std::vector<std::uint32_t> pixels(const DisplayContainer& asset, const Rect& area) {
    // Shifts the drawing so that the top left corner of the area lands on pixel 0,0. With an area
    // at -36,-36 that is 72 wide and high, the shift is +36,+36 and the whole area fits a 72 by 72
    // picture; unshifted, whatever lies left of or above the origin would be cut off. The casts
    // drop fractions, so the caller passes an area already rounded outwards to whole pixels.
    auto pic =
        snapshot(asset, Matrix::translation(-area.x, -area.y), int(area.width), int(area.height));
    // Row by row, so pixel x,y ends up at index y * width + x. Two pictures are equal when their
    // sizes and all their pixels match, and pictures taken with the same area have the same size.
    std::vector<std::uint32_t> out;
    for (int y = 0; y < pic->height(); ++y)
        for (int x = 0; x < pic->width(); ++x) out.push_back(pic->getPixel32(x, y));
    return out;
}

}  // namespace

TEST(SymbolCatalog, LoadsFromTheSourceTree) {
    // The first use of the library is wrapped so that a loading error is reported as a failure
    // here. The assertion also ends the test at that point, since the lines after it need a loaded
    // library.
    ASSERT_NO_THROW(library());
    // The tests that walk over the class names would pass without checking anything if this list
    // were empty.
    EXPECT_FALSE(library().classNames().empty());
    EXPECT_GT(library().fileCount(), 0u);
}

TEST(SymbolCatalog, EverySymbolBuildsAtEveryFrameAndDrawsSomething) {
    for (const auto& name : library().classNames()) {
        SCOPED_TRACE(name);
        // Declared outside the assertion because the macro puts its statement in a scope of its
        // own, and the object is needed afterwards.
        DisplayContainerPtr asset;
        ASSERT_NO_THROW(asset = library().create(name));
        EXPECT_EQ(asset->name(), name);
        // Measured in the symbol's own coordinates and on the frame it is created at. Later frames
        // are not held to this.
        EXPECT_FALSE(asset->getBounds(asset.get()).isEmpty());
        // A second request must give a separate object. If instances were shared, moving one to
        // another frame or changing its parts would alter every other use of the symbol on screen.
        auto again = library().create(name);
        EXPECT_NE(asset, again);
        // A symbol that is not a clip has no frames to step through, so the cast gives null and
        // the loop is skipped.
        if (auto clip = std::dynamic_pointer_cast<Clip>(asset)) {
            // Frames count from 1 and the last one is included: a clip of 20 frames is visited at
            // 1 to 20. Starting at 0 or stopping before totalFrames() would ask for a frame that
            // does not exist or miss the final one.
            for (int f = 1; f <= clip->totalFrames(); ++f) {
                ASSERT_NO_THROW(clip->gotoAndStop(f));
                // Catches a jump that lands on a neighbouring frame without raising an error.
                EXPECT_EQ(clip->currentFrame(), f);
                // The looser test is deliberate in its effect: a frame in the middle of an
                // animation may show nothing, but its bounds must still be real numbers and not
                // infinite or undefined.
                EXPECT_TRUE(asset->getBounds(asset.get()).isFinite());
            }
        }
    }
}

TEST(SymbolCatalog, RequiredPartsAndLabels) {
    for (const auto& r : REQUIRED) {
        SCOPED_TRACE(r.symbol);
        // The symbol is created on the next line, so a missing one ends the test here. Rows
        // further down are then not reported until this one is put right.
        ASSERT_TRUE(library().has(r.symbol));
        auto asset = library().create(r.symbol);
        auto clip = std::dynamic_pointer_cast<Clip>(asset);
        // Compares two yes or no answers, so it fails for a clip listed as a container as well as
        // for the opposite.
        EXPECT_EQ(clip != nullptr, r.kind == Kind::Clip);
        for (const auto& p : r.parts) {
            // Adds the path to the failure message, which would otherwise name just the symbol.
            SCOPED_TRACE(p.path);
            expectPart(*asset, p);
        }
        // Everything below reads the timeline through this pointer, which is null for a plain
        // container.
        if (!clip) continue;
        EXPECT_GE(clip->totalFrames(), r.minFrames);
        for (const auto& label : r.labels) EXPECT_TRUE(clip->hasLabel(label)) << label;
    }
}

// A state the code can go to must look different from every other state.
TEST(SymbolCatalog, EachLabelledStateHasItsOwnLook) {
    // Symbols whose states must all differ from one another. A symbol with two labels that are
    // meant to look alike cannot be listed, because every pair of its frames is compared.
    // TabHeaderAsset belongs here although its row above names no labels: it is required to have
    // at least two frames.
    const std::vector<std::string> stateful = {"StandardButtonAsset",
                                               "PageIndicatorPageAsset",
                                               "TabHeaderAsset",
                                               "MenuToggleIcon",
                                               "MyWorriesToggleIcon",
                                               "MenuButtonAsset",
                                               "MyWorriesToggleButtonAsset",
                                               "EditWorryBackButtonAsset",
                                               "EditWorryOkButtonAsset",
                                               "AddActionsButtonAsset"};
    for (const auto& name : stateful) {
        SCOPED_TRACE(name);
        auto clip = library().createClip(name);
        // Taken once, on the frame the clip starts at, and used for all of its pictures so that
        // they can be compared pixel by pixel. Rounding outwards keeps partly covered edge pixels:
        // a span from 0.4 to 10.6 becomes 0 to 11. A change that lies wholly outside this area
        // does not count as a difference.
        Rect area = clip->getBounds(clip.get()).roundedOut();
        std::vector<int> frames;
        // Takes the frame where each label sits. Two labels on the same frame would give the same
        // picture twice and fail below.
        for (const auto& l : clip->frameLabels()) frames.push_back(l.frame);
        // A clip without labels is judged by its first and last frame, so one of two frames gives
        // {1, 2}. A clip of a single frame would give {1, 1} and fail, which is right for a symbol
        // that is supposed to have states.
        if (frames.empty()) frames = {1, clip->totalFrames()};
        std::vector<std::vector<std::uint32_t>> looks;
        for (int f : frames) {
            // The clip must be moved before the picture is taken, since pixels() draws it at
            // whatever frame it currently shows.
            clip->gotoAndStop(f);
            looks.push_back(pixels(*clip, area));
        }
        // Compares each pair once and no picture with itself, because k starts one past i. Four
        // states make 6 comparisons and five make 10. The failure message gives both frame
        // numbers, and the remaining pairs are still checked.
        for (std::size_t i = 0; i < looks.size(); ++i)
            for (std::size_t k = i + 1; k < looks.size(); ++k)
                EXPECT_NE(looks[i], looks[k]) << "frames " << frames[i] << " and " << frames[k];
    }
}

TEST(SymbolCatalog, IconsAreDrawnOnTheDesignBoxAndCentred) {
    auto dir = std::filesystem::path(library().root()) / "icons";
    // Counted because a folder without any icons would otherwise go through the loop with nothing
    // to fail.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Other files may lie in the folder and are passed over. The iterator does not enter
        // subfolders, and it throws if the folder itself is missing, which also fails the test.
        if (entry.path().extension() != ".svg") continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto svg = SvgImage::fromFile(entry.path().string());
        // Checked first, because the sizes below mean nothing for a picture that did not load.
        ASSERT_TRUE(svg->loaded());
        // These are the dimensions of the SVG document and not of the shape drawn in it, so a
        // small icon still has to sit on the full 72 by 72 box.
        EXPECT_EQ(svg->documentWidth(), 72);
        EXPECT_EQ(svg->documentHeight(), 72);
        ++count;
    }
    // Matches the 14 icon symbols listed in REQUIRED. More files are allowed, fewer are not.
    EXPECT_GE(count, 14);
    for (const auto& name : library().classNames()) {
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a prefix test. IconMenu goes on to the check, while MenuToggleIcon and
        // IntroHelp02TimeIcon are skipped because the word comes at their end.
        if (name.rfind("Icon", 0) != 0) continue;
        SCOPED_TRACE(name);
        auto icon = library().create(name);
        Rect b = icon->getBounds(icon.get());
        // The middle of the bounds must lie within 8 units of the symbol's origin. The slack is
        // for drawings that do not fill their box evenly: bounds from -30 with a width of 66 have
        // their middle at 3 and pass. A 72 unit icon placed with its corner on the origin has its
        // middle at 36 and fails, and it would also turn or scale around that corner.
        EXPECT_NEAR(b.x + b.width / 2, 0, 8);
        EXPECT_NEAR(b.y + b.height / 2, 0, 8);
    }
}
