#include "app/DisplayText.h"
#include "periphery/DesktopStyle.h"
#include "periphery/Endpoints.h"
#include "periphery/PeripheryTexts.h"
#include "periphery/UpdateWindow.h"
#include "periphery/WindowDriver.h"
#include "platform/Trash.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

using namespace fadebin;
using namespace fadebin::test;
using namespace std::chrono_literals;

TEST(SettingsWindow, EveryControlWritesItsKeyWithItsJsonType) {
    SettingsScene scene;
    QQuickWindow* window = scene.show();
    click(window, "launchAtLogin");
    EXPECT_TRUE(scene.world.settings.launchAtLogin());

    // A control as a user works it, then the key it wrote with its JSON type and value.
    using Work = std::function<void()>;
    const auto at = [&](const char* name, QPointF point = QPointF(0.5, 0.5)) -> Work {
        return [=] { click(window, name, point); };
    };
    const auto pick = [&](const char* name, Qt::Key direction) -> Work {
        return [=] {
            click(window, name);
            press(window, direction);
            press(window, Qt::Key_Return);
        };
    };
    const std::tuple<Work, const char*, QJsonValue> rows[] = {
        {at("pauseWatching"), "pauseWatching", true},
        {at("pauseWatching"), "pauseWatching", false},
        {pick("deletionMethod", Qt::Key_Down), "deletionMethod", "permanent"},
        {at("applyFileTag"), "applyFinderTag", true},
        {at("tab.files"), nullptr, {}},
        {[&] {
             click(window, "excludedExtensions");
             type(window, "pdf, zip");
         },
         "excludedExtensions", "pdf, zip"},
        {at("showTestTimers"), "showTestTimers", true},
        {pick("trashPurgeDays", Qt::Key_Up), "trashPurgeDays", 7},
        {at("tab.notch"), nullptr, {}},
        {at("displayMode.hoverOnly"), "displayMode", "hoverOnly"},
        {at("autoDismissSeconds", QPointF(0.99, 0.5)), "autoDismissSeconds", 60.0},
        {at("pendingGraceMinutes", QPointF(0.01, 0.5)), "pendingGraceMinutes", 1.0},
        {pick("defaultAction", Qt::Key_Up), "defaultAction", "tenDays"},
        {at("waitForPresence"), "waitForPresence", false},
        {at("showScheduledCount"), "showScheduledCount", false},
    };
    for (const auto& [work, key, value] : rows) {
        work();
        if (key != nullptr) {
            EXPECT_EQ(scene.stored(key), value) << key;
        }
    }
    // On automatic it shows what asks (notifications where a screen reader can't reach the
    // notch); a click on the notch stores the notch.
    const auto checked = [&](const char* name) {
        const QQuickItem* segment = findItem(window, name);
        return segment != nullptr && segment->property("checked").toBool();
    };
    EXPECT_TRUE(checked("askWith.notch"));
    scene.settingsWindow.bindings().setAutomaticAsksWithNotifications(true);
    EXPECT_TRUE(checked("askWith.notification"));
    click(window, "askWith.notch");
    EXPECT_EQ(scene.stored("askAboutDownloads"), "notch");
    EXPECT_TRUE(checked("askWith.notch"));
}

TEST(Windows, EscapeAndCtrlWClose) {
    SettingsScene scene(QUrl("https://fadebin.example/appcast.xml"),
                        QUrl("https://fadebin.example/api/feedback"));
    UpdateWindow result(scene.world.engine, scene.updates);
    const std::function<QQuickWindow*()> windows[] = {
        [&] { return scene.show(); },
        [&] { return shown(scene.feedback); },
        [&] { return shown(result); },
    };
    for (const auto& show : windows)
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
                                             {Qt::Key_W, Qt::ControlModifier}}) {
            QQuickWindow* window = show();
            press(window, key, modifiers);
            EXPECT_FALSE(window->isVisible()) << window->title().toStdString() << " " << key;
        }
}

// A window that jumps in height from tab to tab moves its controls under the pointer.
TEST(SettingsWindow, KeepsOneHeightOnEveryTabAndSuggestsLinuxInstallersToIgnore) {
    SettingsScene scene;
    QQuickWindow* window = scene.show();
    settle(window);
    const int height = window->height();
    for (const char* tab : {"tab.notch", "tab.files", "tab.rules", "tab.general", "tab.files"}) {
        click(window, tab);
        settle(window);
        EXPECT_EQ(window->height(), height) << tab;
    }
    EXPECT_EQ(findItem(window, "excludedExtensions")->property("placeholderText").toString(),
              QStringLiteral("deb, rpm, AppImage, flatpakref, iso"));
}

TEST(Endpoints, HttpsAnywhereAndPlainHttpOnlyToThisMachine) {
    for (const char* accepted :
         {"https://fadebin.example/api/feedback", "  https://fadebin.example/appcast.xml ",
          "HTTPS://fadebin.example/", "http://127.0.0.1:8080/api/feedback", "http://127.3.4.5/x",
          "http://localhost:1234/", "http://[::1]:80/feed"})
        EXPECT_TRUE(networkEndpoint(QString::fromLatin1(accepted)).has_value()) << accepted;
    for (const char* refused :
         {"http://fadebin.example/api/feedback", "http://localhost.fadebin.example/",
          "http://10.0.0.1/", "https://user:secret@fadebin.example/", "ftp://fadebin.example/feed",
          "file:///etc/passwd", "https://", "fadebin.example", ""})
        EXPECT_FALSE(networkEndpoint(QString::fromLatin1(refused)).has_value()) << refused;
    // A default build names no endpoint, so it makes no request at all.
    EXPECT_EQ(configuredFeedbackEndpoint(), std::nullopt);
    EXPECT_EQ(configuredUpdateFeed(), std::nullopt);
}

// Without an acceptable endpoint nothing is sent, offered, or left waiting to be.
TEST(Endpoints, WithoutAnAcceptableOneNothingIsOfferedOrRequested) {
    for (const std::optional<QUrl>& endpoint :
         {std::optional<QUrl>(), std::optional<QUrl>(QUrl()),
          std::optional<QUrl>(QUrl("http://fadebin.example/api/feedback"))}) {
        SCOPED_TRACE(endpoint.value_or(QUrl("<none>")).toString().toStdString());
        SettingsScene scene(endpoint, endpoint, "1");
        EXPECT_FALSE(scene.updates.isEnabled());
        EXPECT_FALSE(scene.feedback.isEnabled());
        scene.updates.start();
        scene.updates.checkForUpdates();
        scene.feedback.show();
        EXPECT_EQ(scene.feedback.window(), nullptr);
        scene.world.clock.advance(48h);
        EXPECT_FALSE(scene.updates.isChecking());
        EXPECT_EQ(scene.world.clock.activeTimerCount(), 0u);
        QQuickWindow* window = scene.show();
        EXPECT_FALSE(isShown(window, "checkForUpdates"));
        EXPECT_FALSE(isShown(window, "sendFeedback"));
    }
}

TEST(PeripheryTexts, SliderValuesAreWholeAndSafe) {
    const std::pair<double, const char*> seconds[] = {
        {8, "8 s"}, {2.5, "2 s"}, {60, "60 s"}, {59.99, "59 s"}, {NAN, "0 s"}, {1e300, "0 s"}};
    for (const auto& [value, text] : seconds)
        EXPECT_EQ(wholeSecondsText(value), text) << value;
    EXPECT_EQ(wholeMinutesText(1.9), "1 min");
}

// The dark palette follows the desktop's preference, read from its settings portal.
TEST(DesktopStyle, ReadsThePortalValueHoweverItIsWrapped) {
    const std::pair<QVariant, ColorScheme> cases[] = {
        {QVariant(1u), ColorScheme::dark},
        {QVariant(2u), ColorScheme::light},
        {QVariant(0u), ColorScheme::noPreference},
        {QVariant(7u), ColorScheme::noPreference},
        {QVariant::fromValue(QDBusVariant(1u)), ColorScheme::dark},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(2u)))),
         ColorScheme::light},
        {QVariant(QStringLiteral("dark")), ColorScheme::noPreference},
        {QVariant(), ColorScheme::noPreference},
    };
    for (const auto& [value, scheme] : cases)
        EXPECT_EQ(colorSchemeFromPortal(value), scheme) << value.typeName();
    EXPECT_TRUE(isDark(darkPalette()));
}

TEST(SettingsWindow, EmptyNowAsksOnceAndRemovesOnlyFadebinsItemsFromTheTrash) {
    SettingsScene scene;
    scene.world.model.start();
    TrackedFile* ours = scene.world.download("ours.iso", std::string(1500, 'x'));
    ASSERT_NE(ours, nullptr);
    ASSERT_EQ(scene.world.model.deleteNow(ours), std::nullopt);
    writeFile(scene.world.file("mine.iso"), "the user's");
    ASSERT_TRUE(moveToTrash(scene.world.file("mine.iso")));
    QQuickWindow* window = scene.show();
    click(window, "tab.files");
    const auto title = [&] { return findItem(window, "ownTrash")->property("title").toString(); };
    EXPECT_EQ(title(), "In the Trash from Fadebin: 1.5 kB (1 file)");

    click(window, "emptyOwnTrash");
    ASSERT_TRUE(waitFor([&] { return findItem(window, "emptyOwnTrashConfirm", true); }));
    EXPECT_TRUE(showsText(window, "Remove 1 file (1.5 kB) that Fadebin moved to the Trash? They "
                                  "cannot be restored. Whatever you put in the Trash yourself "
                                  "stays."));
    click(window, "emptyOwnTrashConfirm");
    const path trash = scene.world.home.dataHome() / "Trash/files";
    ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(trash / "ours.iso"); }));
    EXPECT_EQ(readFile(trash / "mine.iso"), "the user's");
    EXPECT_EQ(title(), "Nothing from Fadebin is in the Trash.");
    EXPECT_FALSE(findItem(window, "emptyOwnTrash")->isEnabled());
}

TEST(SettingsWindow, TheRulesTabCountsDecisionsChangesAChoiceInPlaceAndRemovesARule) {
    SettingsScene scene;
    AppSettings& settings = scene.world.settings;
    ASSERT_TRUE(settings.addRule(*ruleFromWords("", "", "pdf", "1d").rule));
    ASSERT_TRUE(settings.addRule(*ruleFromWords(".example.org", "image", "", "keep").rule));
    scene.world.model.start();
    scene.world.downloads({"a.pdf", "b.pdf"});
    QQuickWindow* window = scene.show();
    click(window, "tab.rules");
    const auto row = [&](int index, const char* property) {
        QQuickItem* item = findItem(window, QStringLiteral("rule-%1").arg(index), true);
        return item ? item->property(property).toString() : QStringLiteral("<none>");
    };
    EXPECT_EQ(row(0, "title"), shownName(".pdf files"));
    EXPECT_EQ(row(0, "subtitle"), "Decided 2 files");
    EXPECT_EQ(row(1, "title"), shownName("Images from *.example.org"));
    EXPECT_EQ(row(1, "subtitle"), "Not used yet");

    scene.world.download("c.pdf");
    EXPECT_TRUE(waitFor([&] { return row(0, "subtitle") == "Decided 3 files"; }));
    click(window, "ruleChoice-0");
    press(window, Qt::Key_Down);
    press(window, Qt::Key_Return);
    EXPECT_EQ(settings.rules().front().choice, ExpiryOption::tenDays) << "in its place";
    click(window, "removeRule-1");
    ASSERT_EQ(settings.rules().size(), 1U);
    EXPECT_EQ(row(1, "title"), "<none>");
    click(window, "removeRule-0");
    EXPECT_TRUE(settings.rules().empty());
    EXPECT_NE(findItem(window, "noRules", true), nullptr);
}

// From the keyboard alone, no control keeping the focus for itself.
TEST(SettingsWindow, TabReachesEveryControlOfEachTabAndComesBackAround) {
    SettingsScene scene;
    ASSERT_TRUE(scene.world.settings.addRule(*ruleFromWords("", "", "pdf", "1d").rule));
    QQuickWindow* window = scene.show();
    const std::pair<const char*, QStringList> tabs[] = {
        {"tab.general",
         {"launchAtLogin", "pauseWatching", "deletionMethod", "applyFileTag", "quit"}},
        {"tab.notch",
         {"autoDismissSeconds", "pendingGraceMinutes", "defaultAction", "waitForPresence",
          "showScheduledCount", "countColor", "countdownColor", "resetColors"}},
        {"tab.files", {"excludedExtensions", "trashPurgeDays", "showTestTimers"}},
        {"tab.rules", {"ruleChoice-0", "removeRule-0"}},
    };
    for (const auto& [tab, controls] : tabs) {
        click(window, tab);
        const QStringList reached = tabThrough(window, 60);
        for (const QString& control :
             controls + QStringList{"tab.general", "tab.notch", "tab.files", "tab.rules"})
            EXPECT_TRUE(reached.contains(control)) << tab << ": " << control.toStdString() << " in "
                                                   << reached.join(' ').toStdString();
    }
}
