#include "periphery/Endpoints.h"
#include "periphery/FeedbackWindow.h"
#include "periphery/PeripheryTexts.h"
#include "periphery/SettingsWindow.h"
#include "periphery/UpdateManager.h"
#include "periphery/WindowDriver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fadebin;
using namespace fadebin::test;
using namespace std::chrono_literals;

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

// No endpoint, an empty one or one that is not acceptable: no window offers it, no check or
// message is ever sent to it, and nothing is left waiting to.
TEST(Endpoints, WithoutAnAcceptableOneNothingIsOfferedOrRequested) {
    for (const std::optional<QUrl>& endpoint :
         {std::optional<QUrl>(), std::optional<QUrl>(QUrl()),
          std::optional<QUrl>(QUrl("http://fadebin.example/api/feedback"))}) {
        SCOPED_TRACE(endpoint.value_or(QUrl("<none>")).toString().toStdString());
        SettingsScene scene(nullptr, endpoint, endpoint, "1");
        UpdateManager& updates = scene.updates;
        FeedbackWindow& feedback = scene.feedback;
        EXPECT_FALSE(updates.isEnabled());
        EXPECT_FALSE(feedback.isEnabled());
        updates.start();
        updates.checkForUpdates();
        EXPECT_FALSE(updates.isChecking());
        feedback.show();
        EXPECT_EQ(feedback.window(), nullptr);
        scene.world.clock.advance(48h);
        EXPECT_FALSE(updates.isChecking());
        EXPECT_EQ(scene.world.clock.activeTimerCount(), 0u);
        QQuickWindow* window = scene.show();
        EXPECT_FALSE(isShown(window, "checkForUpdates"));
        EXPECT_FALSE(isShown(window, "sendFeedback"));
    }
}

// The captions and titles are held to their words where the windows show them.
TEST(PeripheryTexts, SliderValuesAreWholeAndSafe) {
    const std::pair<double, const char*> seconds[] = {
        {8, "8 s"}, {2.5, "2 s"}, {60, "60 s"}, {59.99, "59 s"}, {NAN, "0 s"}, {1e300, "0 s"}};
    for (const auto& [value, text] : seconds)
        EXPECT_EQ(wholeSecondsText(value), text) << value;
    EXPECT_EQ(wholeMinutesText(1.9), "1 min");
}
