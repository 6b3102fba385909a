/*
 * Feeds hand-built SDL events through the input translator and checks whether a native text field
 * or the stage receives them. The fixture wires translator, headless host, field and stage
 * listeners together, and its tests read the field's text and selection alongside a log of what
 * reached the stage. Focus has to be assigned before text or keys go to the field, while presses
 * and the wheel find it by position. The last test runs a real window host on a dummy driver, from
 * focus through a rendered frame to shutdown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SDL.h>

#include "runtime/event/InputEvents.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/host/SdlHost.h"
#include "runtime/host/SdlInput.h"
#include "runtime/textinput/NativeTextField.h"
#include "runtime/textinput/TextInputService.h"

using namespace rt;

namespace {

// The text is copied into the event's fixed array, and SDL_strlcpy cuts what does not fit, so
// longer input needs the extended event.
SDL_Event textEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return e;
}

SDL_Event editingEvent(const char* text, int start) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, text, sizeof e.edit.text);
    e.edit.start = start;
    return e;
}

SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL's input translation in front of a headless runtime with one field on it.
class SdlTextRouting : public ::testing::Test {
protected:
    // The viewport covers x 20 to 320 and y 100 to 170, so (100, 120) hits the field and (200,
    // 400) misses it. Handlers capture the pointer itself, which stays valid once the loop is
    // over.
    SdlTextRouting() {
        input.setTextInput(&host.runtime().textInput());
        field->setFontSize(24);
        field->setViewPort({20, 100, 300, 70});
        field->attach(host.runtime().textInput());
        for (const auto* type : {&PointerEvents::DOWN, &PointerEvents::MOVE, &PointerEvents::UP})
            connections.push_back(
                host.stage().connect(*type, [this, type](Event&) { stage.push_back(*type); }));
        connections.push_back(host.stage().connect(KeyEvents::KEY_DOWN, [this](Event& e) {
            stage.push_back("key " + std::to_string(e.as<KeyEvent>().keyCode));
        }));
    }
    // SDL keeps modifier state for the whole process, so it is cleared to stop a Ctrl or Shift
    // reaching the next test.
    ~SdlTextRouting() override { SDL_SetModState(KMOD_NONE); }

    HeadlessHost host;
    // The input takes references from the host, so it must be declared after it. Likewise
    // connections follows the stage log and is destroyed before it.
    SdlInput input{host.stage(), host.runtime().timers()};
    NativeTextFieldPtr field = NativeTextField::create(TextInputLines::Multi);
    std::vector<std::string> stage;
    std::vector<Connection> connections;
};

TEST_F(SdlTextRouting, TypedTextAndCompositionsGoToTheFocusedField) {
    input.handle(textEvent("ignored"));
    EXPECT_EQ(field->text(), "") << "no field has the focus yet";
    field->assignFocus();
    input.handle(textEvent("h\xC3\xA9"));
    // A composition shows in the layout while text() still holds the committed part. The commit
    // that follows takes its place, and the empty editing event leaves nothing pending.
    input.handle(editingEvent("\xE3\x81\xAB", 1));
    EXPECT_EQ(field->layout().shownText(), "h\xC3\xA9\xE3\x81\xAB");
    input.handle(textEvent("\xE6\x97\xA5"));
    input.handle(editingEvent("", 0));
    EXPECT_EQ(field->text(), "h\xC3\xA9\xE6\x97\xA5");

    // A long composition arrives in an allocation of its own, which the input frees.
    std::string longer(80, 'k');
    SDL_Event ext{};
    ext.type = SDL_TEXTEDITING_EXT;
    ext.editExt.text = SDL_strdup(longer.c_str());
    ext.editExt.start = 80;
    input.handle(ext);
    EXPECT_EQ(field->layout().shownText(), field->text() + longer);
}

TEST_F(SdlTextRouting, FieldKeysStopThereAndOthersReachTheStage) {
    field->setText("select me");
    field->assignFocus();
    // Ctrl+A selects all 9 characters, anchor 0 and active 9. Shift+Left then moves the active end
    // to 8 and leaves the anchor.
    input.handle(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL));
    input.handle(keyEvent(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL));
    EXPECT_EQ(field->selectionAnchorIndex(), 0u);
    EXPECT_EQ(field->selectionActiveIndex(), 9u);
    input.handle(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LSHIFT));
    EXPECT_EQ(field->selectionActiveIndex(), 8u);
    EXPECT_TRUE(stage.empty());
    EXPECT_EQ(input.handle(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK)),
              SdlInput::Action::Quit)
        << "back goes on to the app, which may leave";
    EXPECT_EQ(stage, std::vector<std::string>{"key " + std::to_string(Keys::BACK)});
    // With the default prevented on the field's own event, the second Back goes no further: the
    // log stays at one entry and no quit is asked for.
    auto cancel = field->connect(TextInputEvents::KEY_DOWN, [](Event& e) { e.preventDefault(); });
    EXPECT_EQ(input.handle(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK)),
              SdlInput::Action::None);
    EXPECT_EQ(stage.size(), 1u);
}

TEST_F(SdlTextRouting, PressesOnAFieldAreTheFieldsWithTheirDrag) {
    field->setText("Worry less, live more");
    // Caret rectangles are relative to the field, so the viewport's 20 and 100 are added to get
    // stage positions. The extra 1 keeps truncation to int from landing left of the caret.
    Rect c0 = field->layout().caretRect(0), c5 = field->layout().caretRect(5);
    int y = int(100 + c0.y + c0.height / 2);
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, int(20 + c0.x + 1), y));
    input.handle(mouseMotion(int(20 + c5.x + 1), y));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, int(20 + c5.x + 1), y));
    EXPECT_TRUE(field->focused());
    EXPECT_EQ(field->selectionAnchorIndex(), 0u);
    EXPECT_EQ(field->selectionActiveIndex(), 5u);
    EXPECT_TRUE(stage.empty()) << "the stage saw none of it";
    // The drag ended with the release, so these events outside the field reach the stage again.
    input.handle(mouseMotion(200, 400));
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 200, 400));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 200, 400));
    EXPECT_EQ(stage, (std::vector<std::string>{PointerEvents::MOVE, PointerEvents::DOWN,
                                               PointerEvents::UP}));

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 3;
    finger.tfinger.fingerId = 1;
    // SDL gives finger positions as fractions of the window, hence the division. The same event is
    // reused for the release so that its touch and finger ids match.
    finger.tfinger.x = 100.0f / host.stage().stageWidth();
    finger.tfinger.y = 120.0f / host.stage().stageHeight();
    input.handle(finger);
    finger.type = SDL_FINGERUP;
    input.handle(finger);
    EXPECT_EQ(stage.size(), 3u) << "a tap on the field stays with it";
    EXPECT_EQ(field->selectionAnchorIndex(), field->selectionActiveIndex());
}

TEST_F(SdlTextRouting, APlainWheelScrollsTheFieldUnderThePointer) {
    std::string many;
    for (int i = 0; i < 30; ++i) many += "line\n";
    field->setText(many);
    field->selectRange(0, 0);
    // The field is never focused here; the pointer position carried by the event selects it.
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;  // towards the user: down the text
    wheel.wheel.preciseY = -1;
    wheel.wheel.mouseX = 100;
    wheel.wheel.mouseY = 120;
    input.handle(wheel);
    EXPECT_GT(field->layout().scrollY(), 0);
}

class VideoDriver {
public:
    // The hint has to be set before video starts, and override priority lets it win over an
    // environment setting. Declared ahead of the host, this object outlives it.
    explicit VideoDriver(const char* name) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
    }
    ~VideoDriver() { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }
};

// The window host on SDL's dummy driver: its text input, clipboard and drawing of fields.
TEST(SdlTextPlatform, StartsTextInputForAFocusedFieldAndUsesSdlsClipboard) {
    VideoDriver dummy("dummy");
    std::string why;
    auto host = SdlHost::open({}, &why);
    ASSERT_TRUE(host) << why;
    EXPECT_FALSE(SDL_IsTextInputActive());
    auto field = NativeTextField::create(TextInputLines::Multi);
    field->setFontSize(40);
    field->setColor(0xFF0000);
    field->setViewPort({20, 100, 300, 100});
    field->attach(host->runtime().textInput());
    field->assignFocus();
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_EQ(host->runtime().textInput().softKeyboardRect(), (Rect{0, 667, 375, 0}));

    // Text pushed at frame 2 has time to be handled and drawn before frame 4 ends run().
    // SDL_PushEvent copies the event, so a local is enough.
    host->runtime().addFrameHook([&](double) {
        std::uint64_t frame = host->runtime().frameCount();
        if (frame == 2) {
            SDL_Event e = textEvent("MMMM");
            SDL_PushEvent(&e);
        }
        if (frame == 4) host->quit();
        return true;
    });
    host->run();
    EXPECT_EQ(field->text(), "MMMM");
    int red = 0;
    const BitmapData& shown = host->target();
    // The target is in pixels, so the viewport is scaled: at scale 2, rows 200 to 399 are
    // searched. Blended glyph edges are not pure red and go uncounted.
    double s = host->stage().contentScale();
    for (int y = int(100 * s); y < int(200 * s); ++y)
        for (int x = int(20 * s); x < int(320 * s); ++x)
            if (shown.getPixel32(x, y) == 0xFFFF0000u) ++red;
    EXPECT_GT(red, 100) << "the window shows the field";

    field->selectAll();
    EXPECT_TRUE(field->copy());
    char* clip = SDL_GetClipboardText();
    EXPECT_STREQ(clip, "MMMM");
    SDL_free(clip);
    SDL_SetClipboardText(" and more");
    // A collapsed selection at 4 makes the paste insert after "MMMM" instead of replacing it.
    field->selectRange(4, 4);
    EXPECT_TRUE(field->paste());
    EXPECT_EQ(field->text(), "MMMM and more");

    host->runtime().textInput().clearFocus();
    EXPECT_FALSE(SDL_IsTextInputActive());
    // Focus is taken again so that the host is torn down while the field is active. The test's own
    // pointer keeps the field object alive for the disposed() check.
    field->assignFocus();
    host.reset();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    EXPECT_TRUE(field->disposed()) << "the field left with its runtime";
}

}  // namespace
