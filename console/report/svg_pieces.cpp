/*
 * Builds the small SVG fragments that charts are joined from, as plain strings, and picks round
 * limits for their axes. The functions keep no state. Coordinates of text, lines and markers go
 * through number() and text content through escaped(), while attribute strings are inserted as
 * they are and must already be valid markup.
 */
#include "console/report/svg_pieces.h"

#include <cmath>
#include <cstdio>

namespace svg {

// Indexed by series number modulo STYLES. Both arrays need STYLES entries: a missing one would be
// a null pointer, which the chart code reads through.
const char* const COLOURS[STYLES] = {"#08306b", "#e6550d", "#31a354",
                                     "#756bb1", "#a50f15", "#969696"};
const char* const DASHES[STYLES] = {"", "9 4", "3 3", "12 4 3 4", "6 2", "1 3"};

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A single pass, so the ampersand of a replacement is not escaped again; text that arrives escaped
// is, however. Apostrophes can stay because attributes are written in double quotes.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string textAt(double x, double y, const std::string& text, const std::string& attributes) {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" " + attributes + ">" +
           escaped(text) + "</text>\n";
}

// Leaves the svg element open for the caller to close after the drawing. The first line must equal
// HEAD in sweep_chart_file.cpp byte for byte, as ChartFile::write leaves out what it has already
// written only on a match.
std::string opening(int width, int height, double left, const std::string& title,
                    const std::string& subtitle) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
           std::to_string(width) + " " + std::to_string(height) +
           "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" +
           textAt(left, 26, title, "font-size=\"17\" font-weight=\"bold\" fill=\"#111\"") +
           textAt(left, 44, subtitle, "font-size=\"12\" fill=\"#555\"");
}

std::string lineAt(double x1, double y1, double x2, double y2, const std::string& attributes) {
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
           "\" y2=\"" + number(y2) + "\" " + attributes + "/>\n";
}

// Only the remainder by 4 counts, so callers can pass a plain series index.
std::string marker(int style, double x, double y, const char* colour) {
    const std::string fill = std::string("fill=\"") + colour + "\"";
    const double r = 3.5;
    switch (style % 4) {
    case 0:
        return "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" + number(r) +
               "\" " + fill + "/>";
    case 1:
        return "<rect x=\"" + number(x - r) + "\" y=\"" + number(y - r) + "\" width=\"" +
               number(2 * r) + "\" height=\"" + number(2 * r) + "\" " + fill + "/>";
    case 2:
        return "<path d=\"M" + number(x) + " " + number(y - r - 1) + "L" + number(x + r + 1) + " " +
               number(y + r) + "L" + number(x - r - 1) + " " + number(y + r) + "Z\" " + fill + "/>";
    default:
        return "<path d=\"M" + number(x) + " " + number(y - r - 1) + "L" + number(x + r + 1) + " " +
               number(y) + "L" + number(x) + " " + number(y + r + 1) + "L" + number(x - r - 1) +
               " " + number(y) + "Z\" fill=\"white\" stroke=\"" + colour +
               "\" stroke-width=\"1.5\"/>";
    }
}

// 42 lies in the decade of 10, where 10 and 20 are too small, so it gives 50. The tolerance lets a
// value a rounding error above 100 stay at 100 instead of jumping to 200.
double niceCeiling(double value) {
    if (value <= 0) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power >= value * 0.999999) return step * power;
    return 10 * power;
}

// Tries the largest step first: for 28.5, 50 is too much and 20 is returned. Zero or less has no
// logarithm and gives 1.
double niceFloor(double value) {
    if (value <= 0) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= value * 1.000001) return step * power;
    return power;
}

}  // namespace svg
