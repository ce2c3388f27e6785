// The drawing pieces the charts share: numbers and text as SVG writes them,
// lines, markers, the series' colours and dashes, and round axis limits.
#pragma once

#include <string>

namespace svg {

// Colours of distinct lightness, each with its own dash and marker, so the
// lines stay apart when printed in grey.
extern const char* const COLOURS[];
extern const char* const DASHES[];
constexpr int STYLES = 6;

// One decimal, as every coordinate is written.
std::string number(double value);
// Text with XML's special characters escaped.
std::string escaped(const std::string& text);
std::string textAt(double x, double y, const std::string& text, const std::string& attributes);
std::string lineAt(double x1, double y1, double x2, double y2, const std::string& attributes);
// The marker of series `style` at (x, y): circle, square, triangle or open diamond.
std::string marker(int style, double x, double y, const char* colour);

// A chart's document up to its drawing: the SVG element of `width` by
// `height`, a white ground, and the title and subtitle from `left`.
std::string opening(int width, int height, double left, const std::string& title,
                    const std::string& subtitle);

// 1, 2 or 5 times a power of ten, at least `value`.
double niceCeiling(double value);
// 5, 2 or 1 times a power of ten, at most `value`.
double niceFloor(double value);

}  // namespace svg
