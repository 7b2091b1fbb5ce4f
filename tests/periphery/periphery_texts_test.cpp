#include "notch/Icon.h"
#include "periphery/Endpoints.h"
#include "periphery/PeripheryTexts.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fadebin;

TEST(Endpoints, HttpsAnywhereAndPlainHttpOnlyToThisMachine) {
    const std::pair<const char*, bool> cases[] = {
        {"https://fadebin.example/api/feedback", true},
        {"  https://fadebin.example/appcast.xml ", true},
        {"HTTPS://fadebin.example/", true},
        {"http://127.0.0.1:8080/api/feedback", true},
        {"http://127.3.4.5/x", true},
        {"http://localhost:1234/", true},
        {"http://[::1]:80/feed", true},
        {"http://fadebin.example/api/feedback", false},
        {"http://localhost.fadebin.example/", false},
        {"http://10.0.0.1/", false},
        {"https://user:secret@fadebin.example/", false},
        {"ftp://fadebin.example/feed", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"fadebin.example", false},
        {"", false},
    };
    for (const auto& [text, accepted] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(networkEndpoint(QString::fromLatin1(text)).has_value(), accepted);
    }
    // A default build names no endpoint, so it makes no request at all.
    EXPECT_EQ(configuredFeedbackEndpoint(), std::nullopt);
    EXPECT_EQ(configuredUpdateFeed(), std::nullopt);
}

TEST(PeripheryTexts, SlidersCaptionsAndButtons) {
    const std::pair<double, const char*> seconds[] = {
        {8, "8 s"}, {2.5, "2 s"}, {60, "60 s"}, {59.99, "59 s"}, {NAN, "0 s"}, {1e300, "0 s"}};
    for (const auto& [value, text] : seconds)
        EXPECT_EQ(wholeSecondsText(value), text) << value;
    EXPECT_EQ(wholeMinutesText(5), "5 min");
    EXPECT_EQ(wholeMinutesText(1.9), "1 min");

    EXPECT_EQ(displayModeCaption(DisplayMode::automatic),
              "New downloads open the notch automatically. Hovering works too.");
    EXPECT_EQ(displayModeCaption(DisplayMode::hoverOnly),
              "Nothing pops up. Hover the notch to see new downloads and pick a time.");
    EXPECT_EQ(updateButtonTitle(false), "Check for Updates…");
    EXPECT_EQ(updateButtonTitle(true), "Update Available…");
    EXPECT_EQ(updateAvailableText("1.3", "1.2"), "Fadebin 1.3 is available. You have 1.2.");
    EXPECT_EQ(sendButtonTitle(false), "Send");
    EXPECT_EQ(sendButtonTitle(true), "Sending…");
}

TEST(PeripheryIcons, EveryIconTheWindowsDrawExists) {
    for (const char* name :
         {"settings01", "notch01", "doc01", "alert02", "checkmark-circle02", "tick02"}) {
        const QImage image = Icon{IconAsset(QString::fromLatin1(name)), 24}.render(Qt::red, 2);
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                covered += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
        EXPECT_GT(covered, image.width() * image.height() / 20) << name;
    }
}
