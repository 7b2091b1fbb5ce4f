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

// The captions and titles are held to their words where the windows show them.
TEST(PeripheryTexts, SliderValuesAreWholeAndSafe) {
    const std::pair<double, const char*> seconds[] = {
        {8, "8 s"}, {2.5, "2 s"}, {60, "60 s"}, {59.99, "59 s"}, {NAN, "0 s"}, {1e300, "0 s"}};
    for (const auto& [value, text] : seconds)
        EXPECT_EQ(wholeSecondsText(value), text) << value;
    EXPECT_EQ(wholeMinutesText(1.9), "1 min");
}
