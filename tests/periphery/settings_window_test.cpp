#include "periphery/DesktopStyle.h"
#include "periphery/Endpoints.h"
#include "periphery/FeedbackWindow.h"
#include "periphery/HttpServer.h"
#include "periphery/PeripheryTexts.h"
#include "periphery/SettingsWindow.h"
#include "periphery/UpdateManager.h"
#include "periphery/WindowDriver.h"
#include "platform/DirectoryEvents.h"
#include "support/PrivateBus.h"
#include "support/ScopedMount.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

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
        {at("tab.notch"), nullptr, {}},
        {at("displayMode.hoverOnly"), "displayMode", "hoverOnly"},
        {at("autoDismissSeconds", QPointF(0.99, 0.5)), "autoDismissSeconds", 60.0},
        {at("pendingGraceMinutes", QPointF(0.01, 0.5)), "pendingGraceMinutes", 1.0},
        {pick("defaultAction", Qt::Key_Up), "defaultAction", "tenDays"},
        {at("showScheduledCount"), "showScheduledCount", false},
    };
    for (const auto& [work, key, value] : rows) {
        work();
        if (key != nullptr) {
            EXPECT_EQ(scene.stored(key), value) << key;
        }
    }
}

// Which stored texts are colours is the settings' table; here the window shows what they read.
TEST(SettingsWindow, RingColoursShowWhatTheSettingsReadAndPickingWritesUpperCaseHex) {
    SettingsScene scene(R"({"countColorHex": " #40f2ff ", "countdownColorHex": "#40G2FF"})");
    QQuickWindow* window = scene.show();
    click(window, "tab.notch");
    EXPECT_EQ(findItem(window, "countColor")->property("color").value<QColor>(), QColor("#40F2FF"));
    EXPECT_EQ(findItem(window, "countdownColor")->property("color").value<QColor>(),
              QColor("#FF9EF2"));
    EXPECT_EQ(scene.stored("countdownColorHex"), QJsonValue("#40G2FF")) << "never rewritten";
    click(window, "countColor");
    QObject* dialog = findObject(window, "countColorDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->property("visible").toBool());
    dialog->setProperty("selectedColor", QColor(0x1a, 0x2b, 0xfe));
    QMetaObject::invokeMethod(dialog, "accept");
    settle(window);
    EXPECT_EQ(scene.stored("countColorHex"), QJsonValue("#1A2BFE"));
    EXPECT_EQ(findItem(window, "countColor")->property("color").value<QColor>(), QColor("#1A2BFE"));
    click(window, "resetColors");
    EXPECT_EQ(scene.stored("countColorHex"), QJsonValue("#40F2FF"));
    EXPECT_EQ(scene.stored("countdownColorHex"), QJsonValue("#FF9EF2"));
}

TEST(SettingsWindow, AccessGroupShowsWhileDownloadsIsUnreadable) {
    SettingsScene scene;
    scene.world.denyDownloads();
    scene.world.model.start();
    QQuickWindow* window = scene.show();
    EXPECT_TRUE(showsText(window, toQString(scene.world.home.downloads())));
    EXPECT_TRUE(isShown(window, "accessDenied"));
    EXPECT_TRUE(showsText(window, "Downloads access is off"));
    click(window, "showFolder");
    EXPECT_EQ(scene.world.fileManager.shownFolders.size(), 1u);

    scene.world.allowDownloads();
    click(window, "retryAccess");
    EXPECT_FALSE(isShown(window, "accessDenied"));
}

TEST(SettingsWindow, AccessGroupNamesAFullInotifyTableInsteadOfTheFolder) {
    SettingsScene scene;
    ScopedKernelCalls kernel;
    kernel.fillInstanceTable();
    scene.world.model.start();
    QQuickWindow* window = scene.show();
    EXPECT_TRUE(isShown(window, "watchLimit"));
    EXPECT_FALSE(isShown(window, "accessDenied"));
    EXPECT_EQ(textOf(window, "watchLimitText"), scene.world.model.watchLimitText());

    kernel.restore();
    click(window, "retryWatching");
    EXPECT_FALSE(isShown(window, "watchLimit"));
}

TEST(SettingsWindow, AccessGroupSaysWhenDecisionsCannotBeSaved) {
    SettingsScene scene;
    const path data = scene.world.home.dataHome() / "Fadebin";
    std::filesystem::create_directories(data);
    const auto disk = ScopedMount::tmpfs(data, "size=200k");
    if (!disk)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    scene.world.model.start();
    fillDisk(data / "filler");
    // The filler may leave a few pages free; take files in until a save fails.
    for (int i = 0; i < 200 && scene.world.model.storageProblem().isEmpty(); ++i) {
        const path file = scene.world.home.downloads() / ("f" + std::to_string(i));
        writeFile(file, std::string(2000, 'n'));
        [[maybe_unused]] const auto taken = scene.world.model.takeIn(file);
    }
    QQuickWindow* window = scene.show();
    EXPECT_TRUE(isShown(window, "storageProblem"));
    EXPECT_EQ(textOf(window, "storageProblemText"), scene.world.model.storageProblem());
    std::filesystem::remove(data / "filler");
    scene.world.clock.advance(ExpiryStore::longestSaveRetry);
    EXPECT_FALSE(isShown(window, "storageProblem"));
}

TEST(SettingsWindow, ProgramGroupShowsVersionUpdatesFeedbackAndQuits) {
    {
        SettingsScene bare(nullptr, {}, {}, versionString(QStringLiteral("1.2"), std::nullopt));
        QQuickWindow* window = bare.show();
        EXPECT_EQ(textOf(window, "versionText"), "1.2 (?)");
        click(window, "quit");
        EXPECT_EQ(bare.quits, 1);
    }

    HttpServer server;
    server.respond("/appcast.xml", HttpServer::answer(200, feedWith("13", "1.3")));
    SettingsScene scene(nullptr, server.url("/appcast.xml"), server.url("/api/feedback"));
    QQuickWindow* window = scene.show();
    click(window, "checkForUpdates");
    ASSERT_TRUE(waitFor([&] { return !scene.updates.isChecking(); }));
    settle(window);
    EXPECT_EQ(textOf(window, "checkForUpdates"), "Update Available…");

    click(window, "sendFeedback");
    ASSERT_NE(scene.feedback.window(), nullptr);
    EXPECT_TRUE(scene.feedback.window()->isVisible());

    // Closing hides the window; showing it again brings back the same one.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(scene.show(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST(SettingsWindow, EscapeAndCtrlWClose) {
    SettingsScene scene;
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()}, {Qt::Key_W, Qt::ControlModifier}}) {
        QQuickWindow* window = scene.show();
        click(window, "tab.notch");
        press(window, key, modifiers);
        EXPECT_FALSE(window->isVisible()) << key;
    }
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

// The dark palette follows the desktop's preference, read from its settings portal.
namespace {

// The desktop portal's settings interface as a desktop that prefers dark would answer it:
// an older portal, which wraps the value in a second variant.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint scheme = 1;

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key) {
        const bool known = group == "org.freedesktop.appearance" && key == "color-scheme";
        return QDBusVariant(QVariant::fromValue(QDBusVariant(known ? scheme : 0u)));
    }
};

} // namespace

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

TEST(DesktopStyle, FollowsTheDesktopsDarkPreference) {
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed or did not print its address";
    const auto restore = qScopeGuard([] { QGuiApplication::setPalette(QPalette()); });
    QDBusConnection portalBus = bus.connect("test-portal");
    QDBusConnection programBus = bus.connect("test-program");
    FakePortal portal;
    ASSERT_TRUE(portalBus.registerService("org.freedesktop.portal.Desktop"));
    ASSERT_TRUE(portalBus.registerObject("/org/freedesktop/portal/desktop", &portal,
                                         QDBusConnection::ExportAllSlots));
    ASSERT_FALSE(isDark(QGuiApplication::palette()));

    DesktopStyle style(programBus);
    ASSERT_TRUE(waitFor([&] { return style.scheme() == ColorScheme::dark; }));
    EXPECT_TRUE(isDark(QGuiApplication::palette()));

    QDBusMessage changed = QDBusMessage::createSignal(
        "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
    changed << "org.freedesktop.appearance"
            << "color-scheme" << QVariant::fromValue(QDBusVariant(2u));
    ASSERT_TRUE(portalBus.send(changed));
    ASSERT_TRUE(waitFor([&] { return style.scheme() == ColorScheme::light; }));
    EXPECT_FALSE(isDark(QGuiApplication::palette()));
}

#include "settings_window_test.moc"
