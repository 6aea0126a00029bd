// Zoom steps, fixed zooms and the custom zoom entry.

#include <gtest/gtest.h>

#include <cmath>

#include "browse/Zoom.h"

namespace pictaro {
namespace {

TEST(Zoom, TwoStepsDoubleOrHalveAndInThenOutReturns) {
  // Two steps multiply or divide by 2, so a single step is a factor near 1.414.
  EXPECT_NEAR(zoomIn(zoomIn(100)), 200, 1e-9);
  EXPECT_NEAR(zoomOut(zoomOut(100)), 50, 1e-9);
  // In then out must return the start to within a relative 1e-15.
  for (double start : {1.0, 33.8, 100.0, 6400.0}) EXPECT_NEAR(zoomOut(zoomIn(start)), start, start * 1e-15);
  EXPECT_NEAR(zoomOut(0.001), 0.000707, 1e-6);  // no lower limit
}

TEST(Zoom, ViewIgnoresZoomsNotAboveZero) {
  // A new zoom of 0 or below leaves the current 100 in place; parseZoomText lets 0 and -5 through,
  // and this check keeps them out of the view.
  EXPECT_EQ(acceptedZoom(100, 800), 800);
  EXPECT_EQ(acceptedZoom(100, 0), 100);
  EXPECT_EQ(acceptedZoom(100, -5), 100);
}

TEST(Zoom, FixedItemsSetTheirCaption) {
  const int values[] = {10, 25, 50, 75, 100, 125, 150, 175, 200};
  ASSERT_EQ(fixedZoomItems().size(), std::size(values));
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const TFixedZoomItem& item = fixedZoomItems()[i];
    EXPECT_EQ(std::string(item.name), "TB" + std::to_string(values[i]));
    EXPECT_EQ(parseZoomText(item.caption).value, values[i]);
  }
  // The dialog choices differ from the fixed buttons: they add 300, 400 and 800 and leave out 175.
  EXPECT_EQ(customZoomChoices(),
            (std::vector<std::string>{"10", "25", "50", "75", "100", "125", "150", "200", "300", "400", "800"}));
}

TEST(Zoom, CustomDialogOpensWithTheTruncatedZoom) {
  // Truncates like the status bar, so 33.8 opens as "33".
  EXPECT_EQ(customZoomText(33.8), "33");
  EXPECT_EQ(customZoomText(100), "100");
  EXPECT_EQ(customZoomText(282.84271247461908), "282");
}

// Leading spaces and one sign are accepted. A trailing space, a fraction, a lone or doubled sign
// and a value past the int range all fail with the same message quoting the text.
TEST(Zoom, CustomTextMustBeAWholeNumber) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"800", 800},
      {" 42", 42},
      {"+7", 7},
      {"0", 0},
      {"-5", -5},
      {"", std::nullopt},
      {"12.5", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"1 ", std::nullopt},
      {"+", std::nullopt},
      {"+-5", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    const TZoomEntry entry = parseZoomText(c.text);
    EXPECT_EQ(entry.value, c.value) << '"' << c.text << '"';
    if (c.value)
      EXPECT_EQ(entry.error, "") << c.text;
    else
      EXPECT_EQ(entry.error, "'" + std::string(c.text) + "' is not a valid integer value");
  }
}

}  // namespace
}  // namespace pictaro
