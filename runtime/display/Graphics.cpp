/*
 * Records drawing calls as a list of commands and answers bounds and hit queries from that list.
 * Single drawing calls go through one gate that drops a command holding a NaN or infinity. SVG
 * path text is first parsed into a separate list and is appended only when the whole text is good.
 * Each change to the list marks the cached bounds stale and then calls the listener once. The
 * bounds are worked out again on the next request, and the hit test uses them to turn down distant
 * points before the exact test.
 */
#include "runtime/display/Graphics.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>

#include "runtime/display/GraphicsPath.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {

bool finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Visitor over Command. std::visit needs an overload for each alternative, so a new command type
// does not compile until it gets one here.
struct FiniteCheck {
    bool operator()(const Graphics::MoveTo& c) const { return finite({c.x, c.y}); }
    bool operator()(const Graphics::LineTo& c) const { return finite({c.x, c.y}); }
    bool operator()(const Graphics::CurveTo& c) const { return finite({c.cx, c.cy, c.x, c.y}); }
    bool operator()(const Graphics::CubicTo& c) const {
        return finite({c.c1x, c.c1y, c.c2x, c.c2y, c.x, c.y});
    }
    bool operator()(const Graphics::Rectangle& c) const { return finite({c.x, c.y, c.w, c.h}); }
    bool operator()(const Graphics::RoundRect& c) const {
        return finite({c.x, c.y, c.w, c.h, c.ellipseW, c.ellipseH});
    }
    bool operator()(const Graphics::Circle& c) const { return finite({c.x, c.y, c.r}); }
    bool operator()(const Graphics::Ellipse& c) const { return finite({c.x, c.y, c.w, c.h}); }
    bool operator()(const Graphics::Fill& c) const { return finite({c.alpha}); }
    bool operator()(const Graphics::GradientFill& c) const {
        const Gradient& g = c.gradient;
        if (!finite({g.x0, g.y0, g.x1, g.y1, g.r1})) return false;
        // One bad stop rejects the whole gradient fill, not just that stop.
        for (const auto& s : g.stops)
            if (!finite({s.ratio, s.alpha})) return false;
        return true;
    }
    bool operator()(const Graphics::EndFill&) const { return true; }
    // A NaN thickness means "no line"; only the alpha must be a number.
    bool operator()(const Graphics::LineStyle& c) const { return finite({c.alpha}); }
    bool operator()(const Graphics::ClosePath&) const { return true; }
};

// SVG path data, turned into our commands. Numbers and flags follow the SVG grammar: "1.5.5" is
// two numbers, "-1-2" too, and arc flags may be written without separators.
class PathDataParser {
public:
    explicit PathDataParser(const std::string& s) : _s(s) {}

    // The commands, or nullopt with `error()` telling why.
    std::optional<std::vector<Graphics::Command>> parse() {
        // The command letter in force, 0 before the first. It outlives one set of arguments, so
        // further numbers reuse it.
        char cmd = 0;
        skipSpace();
        if (atEnd()) return _out;  // empty data is valid and draws nothing
        while (true) {
            skipSpace();
            if (atEnd()) break;
            char c = _s[_i];
            if (std::isalpha(static_cast<unsigned char>(c))) {
                // strchr would also match the terminating zero, but isalpha has already ruled that
                // character out.
                if (!std::strchr("MmLlHhVvCcSsQqTtAaZz", c)) return fail("unknown command");
                if (cmd == 0 && c != 'M' && c != 'm') return fail("data must start with a move");
                cmd = c;
                ++_i;
                // Z takes no arguments, so it skips command(). The letter stays in force, which
                // makes numbers right after it an error.
                if (cmd == 'Z' || cmd == 'z') {
                    close();
                    continue;
                }
            } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
                return fail("numbers without a command");
            }
            // One set of arguments; a repeated set after a move is a line.
            if (!command(cmd)) return std::nullopt;
            // "M0 0 10 0 10 10" gives one move and two lines. The relative form stays relative:
            // "m5 5 10 0" moves to (5, 5) and draws to (15, 5).
            if (cmd == 'M') cmd = 'L';
            if (cmd == 'm') cmd = 'l';
            skipSpace();
            if (!atEnd() && _s[_i] == ',') {
                // A comma only separates arguments: another set must follow.
                ++_i;
                skipSpace();
                if (atEnd() || !startsNumber(_s[_i])) return fail("dangling comma");
            }
        }
        return _out;
    }

    // number() and flag() move _i past a value only on success, so after a bad value the offset
    // points at its first character.
    std::string error() const { return _error + " at offset " + std::to_string(_i); }

private:
    bool atEnd() const { return _i >= _s.size(); }
    static bool startsNumber(char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    }
    static bool isSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    }
    void skipSpace() {
        while (!atEnd() && isSpace(_s[_i])) ++_i;
    }
    void skipCommaSpace() {
        skipSpace();
        if (!atEnd() && _s[_i] == ',') {
            ++_i;
            skipSpace();
        }
    }
    // Keeps the first reason given. Returning nullopt lets parse() report and leave in one
    // statement; the bool readers ignore the result.
    std::nullopt_t fail(const char* why) {
        if (_error.empty()) _error = why;
        return std::nullopt;
    }

    // Finds the extent of the number by hand, then has from_chars convert just that range. In
    // "1.5.5" the scan stops at the second dot, so this call yields 1.5 and the next one .5.
    bool number(double& out) {
        skipCommaSpace();
        std::size_t start = _i, j = _i;
        if (j < _s.size() && (_s[j] == '+' || _s[j] == '-')) ++j;
        // Counts digits on both sides of the dot: "5." and ".5" pass, while "." or a lone sign
        // fails.
        std::size_t digits = 0;
        while (j < _s.size() && std::isdigit(static_cast<unsigned char>(_s[j]))) ++j, ++digits;
        if (j < _s.size() && _s[j] == '.') {
            ++j;
            while (j < _s.size() && std::isdigit(static_cast<unsigned char>(_s[j]))) ++j, ++digits;
        }
        if (digits == 0) {
            fail("number expected");
            return false;
        }
        // The exponent is taken only when a digit follows it. In "2e" the number is 2 and the "e"
        // is left for the caller to read.
        if (j < _s.size() && (_s[j] == 'e' || _s[j] == 'E')) {
            std::size_t k = j + 1;
            if (k < _s.size() && (_s[k] == '+' || _s[k] == '-')) ++k;
            if (k < _s.size() && std::isdigit(static_cast<unsigned char>(_s[k]))) {
                while (k < _s.size() && std::isdigit(static_cast<unsigned char>(_s[k]))) ++k;
                j = k;
            }
        }
        // from_chars does not accept a leading plus sign, so it is stepped over.
        const char* first = _s.data() + start + (_s[start] == '+' ? 1 : 0);
        auto res = std::from_chars(first, _s.data() + j, out);
        // On a range error such as 1e999, from_chars leaves `out` unwritten, so the error code
        // must be tested before the value.
        if (res.ec != std::errc() || !std::isfinite(out)) {
            fail("number out of range");
            return false;
        }
        _i = j;
        return true;
    }
    // Takes exactly one character. In "a5 5 0 0110 0" the flags are 0 and 1, and the end point is
    // then read as 10, 0.
    bool flag(bool& out) {
        skipCommaSpace();
        if (atEnd() || (_s[_i] != '0' && _s[_i] != '1')) {
            fail("arc flag expected");
            return false;
        }
        out = _s[_i] == '1';
        ++_i;
        return true;
    }

    void moveTo(Point p) {
        _out.push_back(Graphics::MoveTo{p.x, p.y});
        // The start of the subpath is kept because close() returns the pen to it.
        _cur = _start = p;
    }
    void lineTo(Point p) {
        _out.push_back(Graphics::LineTo{p.x, p.y});
        _cur = p;
    }
    void cubicTo(Point c1, Point c2, Point p) {
        _out.push_back(Graphics::CubicTo{c1.x, c1.y, c2.x, c2.y, p.x, p.y});
        _lastCubic = c2;
        _cur = p;
    }
    void quadTo(Point c, Point p) {
        _out.push_back(Graphics::CurveTo{c.x, c.y, p.x, p.y});
        _lastQuad = c;
        _cur = p;
    }
    // A relative command after Z counts from the subpath's start: "M10 10 h5 z l1 0" draws its
    // last line to (11, 10). _prev is set here because command() does not run for Z.
    void close() {
        _out.push_back(Graphics::ClosePath{});
        _cur = _start;
        _prev = 'Z';
    }

    // Reads one set of arguments and emits its commands only once all of them are read. False
    // means fail() has already recorded the reason.
    bool command(char cmd) {
        bool rel = std::islower(static_cast<unsigned char>(cmd));
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        // Fixed before any argument is read, so all points of a relative curve are offsets from
        // the pen's position at the start of the set, not from one another.
        Point base = rel ? _cur : Point{0, 0};
        auto pt = [&](Point& p) {
            if (!number(p.x) || !number(p.y)) return false;
            p = {p.x + base.x, p.y + base.y};
            return true;
        };
        Point a, b, c;
        switch (up) {
            case 'M':
                if (!pt(a)) return false;
                moveTo(a);
                break;
            case 'L':
                if (!pt(a)) return false;
                lineTo(a);
                break;
            case 'H': {
                double v;
                if (!number(v)) return false;
                lineTo({rel ? _cur.x + v : v, _cur.y});
                break;
            }
            case 'V': {
                double v;
                if (!number(v)) return false;
                lineTo({_cur.x, rel ? _cur.y + v : v});
                break;
            }
            case 'C':
                if (!pt(a) || !pt(b) || !pt(c)) return false;
                cubicTo(a, b, c);
                break;
            case 'S': {
                if (!pt(b) || !pt(c)) return false;
                // The first control point mirrors the previous cubic's second one about the pen:
                // pen (10, 0) and control (8, 4) give (12, -4). After any other command it is the
                // pen position itself.
                Point r = _prev == 'C' || _prev == 'S'
                              ? Point{2 * _cur.x - _lastCubic.x, 2 * _cur.y - _lastCubic.y}
                              : _cur;
                cubicTo(r, b, c);
                break;
            }
            case 'Q':
                if (!pt(a) || !pt(b)) return false;
                quadTo(a, b);
                break;
            case 'T': {
                if (!pt(b)) return false;
                Point r = _prev == 'Q' || _prev == 'T'
                              ? Point{2 * _cur.x - _lastQuad.x, 2 * _cur.y - _lastQuad.y}
                              : _cur;
                // quadTo() stores the mirrored point as the last control, so a run of T commands
                // keeps mirroring from one to the next.
                quadTo(r, b);
                break;
            }
            case 'A': {
                double rx, ry, rot;
                bool large, sweep;
                // The || chain fixes the reading order. Only the end point goes through pt(), so
                // radii and rotation are never offset in the relative form.
                if (!number(rx) || !number(ry) || !number(rot) || !flag(large) || !flag(sweep) ||
                    !pt(a))
                    return false;
                arcTo(rx, ry, rot, large, sweep, a);
                break;
            }
        }
        // Set after the switch, since S and T still need the previous letter there. Upper case
        // lets "c" and "C" count alike.
        _prev = up;
        return true;
    }

    // Endpoint arc to cubic curves of at most a quarter turn each (SVG implementation notes).
    void arcTo(double rx, double ry, double rotDeg, bool large, bool sweep, Point to) {
        Point from = _cur;
        if (from == to) return;
        rx = std::abs(rx);
        ry = std::abs(ry);
        // A zero radius becomes a straight line, which also keeps the divisions below from
        // dividing by zero.
        if (rx == 0 || ry == 0) {
            lineTo(to);
            return;
        }
        double phi = rotDeg * std::numbers::pi / 180;
        double cs = std::cos(phi), sn = std::sin(phi);
        // Works in the ellipse's own axes with the origin midway between the ends: the start is
        // (x1, y1) and the end is (-x1, -y1).
        double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
        double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
        // Above 1, the radii are too short to reach both ends, and both grow by the same factor.
        // From (0, 0) to (20, 0) with radii 5, lambda is 100 / 25 = 4, so they double to 10.
        double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        if (lambda > 1) {
            double k = std::sqrt(lambda);
            rx *= k;
            ry *= k;
        }
        double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // Two ellipses pass through both ends; the flags choose the centre by sign. The max()
        // keeps a rounding error just below zero out of the square root.
        double coef = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
        double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
        double cx = cs * cxp - sn * cyp + (from.x + to.x) / 2;
        double cy = sn * cxp + cs * cyp + (from.y + to.y) / 2;
        auto angle = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        double t1 = angle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
        double dt = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
        // atan2 gives the turn within half a circle either way. A full turn is added or taken off
        // when its sign disagrees with the flag: -90 degrees with sweep set becomes 270.
        if (!sweep && dt > 0) dt -= 2 * std::numbers::pi;
        if (sweep && dt < 0) dt += 2 * std::numbers::pi;
        // The small subtraction keeps a rounding error from adding a piece: a half turn that comes
        // out a hair above 2 quarters still gives 2. At least one piece keeps the division below
        // valid.
        int n =
            std::max(1, static_cast<int>(std::ceil(std::abs(dt) / (std::numbers::pi / 2) - 1e-9)));
        double step = dt / n;
        // Handle length on the unit circle, about 0.5523 for a quarter turn. It takes the sign of
        // step, so the handles point the right way in both directions.
        double k = 4.0 / 3.0 * std::tan(step / 4);
        // Takes a unit circle point to the real ellipse: scale by the radii, rotate, then shift to
        // the centre.
        auto map = [&](double ux, double uy) {
            return Point{cx + rx * cs * ux - ry * sn * uy, cy + rx * sn * ux + ry * cs * uy};
        };
        double a0 = t1;
        for (int i = 0; i < n; ++i) {
            double a1 = a0 + step;
            Point c1 = map(std::cos(a0) - k * std::sin(a0), std::sin(a0) + k * std::cos(a0));
            Point c2 = map(std::cos(a1) + k * std::sin(a1), std::sin(a1) - k * std::cos(a1));
            // The last piece ends on the requested point itself, so rounding does not shift the
            // pen for the commands that follow.
            Point end = i == n - 1 ? to : map(std::cos(a1), std::sin(a1));
            cubicTo(c1, c2, end);
            a0 = a1;
        }
    }

    // Held by reference: the string must outlive the parser.
    const std::string& _s;
    std::size_t _i = 0;
    std::vector<Graphics::Command> _out;
    // The two last control points mean something only while _prev names a curve of the matching
    // kind.
    Point _cur, _start, _lastCubic, _lastQuad;
    char _prev = 0;
    std::string _error;
};

}  // namespace

// The bounds are marked stale before the listener runs, so a listener that asks for them gets the
// new ones. A dropped command changes nothing and sends no notice.
void Graphics::push(Command c) {
    if (!std::visit(FiniteCheck{}, c)) {
        log::debug("graphics: drawing command with a non-finite number ignored");
        return;
    }
    _commands.push_back(std::move(c));
    _boundsValid = false;
    if (_onChange) _onChange();
}

void Graphics::clear() {
    // Clearing an empty drawing sends no notice, so it causes no needless redraw.
    if (_commands.empty()) return;
    _commands.clear();
    _boundsValid = false;
    if (_onChange) _onChange();
}

// The mask drops everything above the low 24 bits: 0xFF112233 is stored as 0x112233.
void Graphics::beginFill(std::uint32_t rgb, double alpha) { push(Fill{rgb & 0xFFFFFF, alpha}); }

void Graphics::beginGradientFill(Gradient gradient) { push(GradientFill{std::move(gradient)}); }

void Graphics::endFill() { push(EndFill{}); }

void Graphics::lineStyle(double thickness, std::uint32_t rgb, double alpha, LineCap cap,
                         LineJoin join) {
    push(LineStyle{thickness, rgb & 0xFFFFFF, alpha, cap, join});
}

// The NaN thickness is the "no line" mark, which FiniteCheck lets through on purpose.
void Graphics::noLine() {
    push(
        LineStyle{std::numeric_limits<double>::quiet_NaN(), 0, 1, LineCap::Round, LineJoin::Round});
}

void Graphics::moveTo(double x, double y) { push(MoveTo{x, y}); }

void Graphics::lineTo(double x, double y) { push(LineTo{x, y}); }

void Graphics::curveTo(double controlX, double controlY, double x, double y) {
    push(CurveTo{controlX, controlY, x, y});
}

void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    push(CubicTo{c1x, c1y, c2x, c2y, x, y});
}

void Graphics::closePath() { push(ClosePath{}); }

void Graphics::drawRect(double x, double y, double w, double h) { push(Rectangle{x, y, w, h}); }

void Graphics::drawRoundRect(double x, double y, double w, double h, double ellipseW,
                             double ellipseH) {
    // A negative corner height, the default, means the same as the corner width.
    push(RoundRect{x, y, w, h, ellipseW, ellipseH < 0 ? ellipseW : ellipseH});
}

void Graphics::drawCircle(double x, double y, double radius) { push(Circle{x, y, radius}); }

void Graphics::drawEllipse(double x, double y, double w, double h) { push(Ellipse{x, y, w, h}); }

// Appends the parsed commands in one go, so a long path sends one notice instead of one for each
// segment. Bad data leaves the drawing as it was.
bool Graphics::drawPathData(const std::string& svgPathData) {
    PathDataParser parser(svgPathData);
    auto cmds = parser.parse();
    if (!cmds) {
        std::string head = svgPathData.substr(0, 60);
        log::debug("graphics: bad path data ({}): \"{}{}\"", parser.error(), head,
                   svgPathData.size() > head.size() ? "..." : "");
        return false;
    }
    // Blank data counts as success but adds nothing, so the bounds stay valid and no notice goes
    // out.
    if (cmds->empty()) return true;
    _commands.insert(_commands.end(), cmds->begin(), cmds->end());
    _boundsValid = false;
    if (_onChange) _onChange();
    return true;
}

Rect Graphics::bounds() const {
    if (!_boundsValid) {
        _bounds = drawing::bounds(*this);
        _boundsValid = true;
    }
    return _bounds;
}

bool Graphics::containsPoint(Point p, bool includeStrokes) const {
    Rect b = bounds();
    // The box is widened by 1 on each side, so a point just past the edge still gets the exact
    // test: bounds from 0 to 10 let x from -1 to 11 through.
    if (b.isEmpty() || !Rect{b.x - 1, b.y - 1, b.width + 2, b.height + 2}.contains(p.x, p.y))
        return false;
    return drawing::contains(*this, p, includeStrokes);
}

}  // namespace rt
