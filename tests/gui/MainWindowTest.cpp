#include "gui/MainWindow.h"
#include "tests/support/DatTestFiles.h"
#include "tests/support/HeldLock.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabases.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

const QString DesignFolder = QStringLiteral("V:\\VALMORO\\EPA_DATA\\2000\\3\\");

// Calls `observe` whenever the watched widget is painted.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget* watched, std::function<void(QWidget*)> observe)
        : Watched(watched), Observe(std::move(observe)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == Watched && event->type() == QEvent::Paint)
            Observe(Watched);
        return false;
    }

private:
    QWidget* Watched;
    std::function<void(QWidget*)> Observe;
};

template <typename T> void AppendIfNew(QList<T>& seen, const T& value) {
    if (seen.isEmpty() || seen.back() != value)
        seen << value;
}

class MainWindowTest : public testing::Test {
protected:
    MainWindowTest() : Settings(Folder.filePath("settings.ini"), QSettings::IniFormat) {}

    template <typename T = QWidget> T* Control(const char* name) {
        T* control = Window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QAction* Item(const char* name) { return Control<QAction>(name); }
    QString Caption(const char* label) { return Control<QLabel>(label)->text(); }
    QString Path(const char* label) { return Control<QLabel>(label)->toolTip(); }

    // Triggers a menu item and waits for the command it starts on the command thread.
    void Trigger(const char* item, MainWindow* window = nullptr) {
        window = window ? window : &Window;
        QSignalSpy finished(window, &MainWindow::commandFinished);
        window->findChild<QAction*>(QString::fromLatin1(item))->trigger();
        if (window->CommandRunning()) {
            ASSERT_TRUE(finished.wait(60000)) << item;
        }
    }

    QStringList Counts() {
        QStringList counts;
        for (const char* name : {"lblFacRecords2", "lblUnitRecords2", "lblFuelRecords2",
                                 "lblQuarterRecords2", "lblHourlyRecords2"})
            counts << Caption(name);
        return counts;
    }

    bool DatabaseCommandsEnabled() {
        return Control<QMenu>("mnuExtract")->menuAction()->isEnabled() &&
               Control<QMenu>("mnuView")->menuAction()->isEnabled() &&
               Item("mnuLocateDATFiles")->isEnabled() && Item("mnuLocateSourcesDB")->isEnabled() &&
               Control<QGroupBox>("fraDBInfo")->isEnabled();
    }

    void Open(const QString& path, MainWindow* window = nullptr) {
        Answers.FileChoices.push_back(path);
        Trigger("mnuOpenSourcesDB", window);
    }

    // `files` files of `hours` hours of one unit each; the folder with its final separator.
    QString DatFolder(int files, int hours = 1) {
        for (int i = 1; i <= files; ++i) {
            std::vector<QByteArray> lines{test::FacilityLine("003456")};
            for (int hour = 0; hour < hours; ++hour)
                lines.push_back(test::SO2ConcLine(
                    "U" + QByteArray::number(i),
                    QDate(2000, 1, 1).addDays(hour / 24).toString("yyMMdd").toLatin1(),
                    QByteArray::number(hour % 24).rightJustified(2, '0'), "  12.5", "  12.6",
                    "100.0"));
            test::WriteDatFile(Folder, QStringLiteral("F%1.DAT").arg(i), lines);
        }
        return Folder.path() + QLatin1Char('/');
    }

    void ChangeFolder(const QString& folder, MainWindow* window = nullptr) {
        Answers.TextAnswers.push_back(folder);
        Trigger("mnuLocateDATFiles", window);
    }

    ScriptedDialogs Answers;
    QTemporaryDir Folder;
    QSettings Settings; // of this test only, never the user's
    MainWindow Window{Answers, Settings};
};

TEST_F(MainWindowTest, StartsWithTheDesignFolderNoDatabaseAndTheUsualKeys) {
    EXPECT_EQ(Window.windowTitle(), QStringLiteral("Tarnwick"));
    EXPECT_EQ(Caption("lblExtractFrom2"), DesignFolder);
    EXPECT_TRUE(Caption("lblExtractTo2").isEmpty());
    EXPECT_TRUE(Control("fraProgress")->isHidden());
    EXPECT_FALSE(DatabaseCommandsEnabled());
    EXPECT_FALSE(Control<QMenu>("mnuView")->menuAction()->isEnabled());
    for (const char* caption : {"lblFacRecords", "lblHourlyRecords"})
        EXPECT_FALSE(Control(caption)->isEnabled()) << caption;
    EXPECT_EQ(Item("mnuOpenSourcesDB")->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(Item("mnuExit")->shortcut(), QKeySequence(QKeySequence::Quit));
    EXPECT_EQ(Item("mnuTarnwick")->shortcut(), QKeySequence(QKeySequence::HelpContents));
}

TEST_F(MainWindowTest, OpeningADatabaseShowsItsCountsAndEnablesTheCommands) {
    const QString path = ScratchSqliteDatabase();
    RunSql(path, "INSERT INTO FACILITIES (Facility_ID, Calendar_Quarter, Calendar_Year) "
                 "VALUES (1, 3, 2000), (2, 3, 2000)");
    RunSql(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1234) "
                 "INSERT INTO EMISSIONS (FACILITY_ID, UNIT_ID, DATA_DATE, DATA_HOUR) "
                 "SELECT 1, 'U' || i, '2000-07-01', 1 FROM n");
    Open(path);

    ASSERT_TRUE(Answers.Messages.empty()) << Answers.Messages.front().Text.toStdString();
    const QStringList filters = Answers.FileRequests.front().Filters;
    EXPECT_EQ(filters.front(), QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(Answers.FileRequests.front().SelectedFilter, filters.front());
    EXPECT_FALSE(filters.join(u' ').contains(u"*.mdb")) << "Access files cannot be opened";
    EXPECT_EQ(Path("lblExtractTo2"), path);
    EXPECT_EQ(Counts(), (QStringList{"2", "0", "0", "0", "1234"}));
    EXPECT_TRUE(DatabaseCommandsEnabled());

    Open(QString()); // Cancel keeps the open database, its path and its counts
    EXPECT_EQ(Window.State().DatabasePath, path);
    EXPECT_EQ(Counts(), (QStringList{"2", "0", "0", "0", "1234"}));
    EXPECT_TRUE(Answers.Messages.empty());
}

// A failed open keeps the database, path and counts shown before it: none at first, the open
// one later.
TEST_F(MainWindowTest, ADatabaseThatCannotBeOpenedOrCountedKeepsWhatWasOpen) {
    const QString notes = Folder.filePath(QStringLiteral("notes.db"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a database\n");
    file.close();
    const QString tableless = ScratchSqliteDatabase();
    RunSql(tableless, "DROP TABLE FACILITIES");

    Open(notes);
    EXPECT_TRUE(Caption("lblExtractTo2").isEmpty());
    EXPECT_EQ(Window.State().SourcesDatabase, nullptr);
    EXPECT_FALSE(DatabaseCommandsEnabled());

    const QString good = ScratchSqliteDatabase();
    RunSql(good, "INSERT INTO FACILITIES (Facility_ID, Calendar_Quarter, Calendar_Year) "
                 "VALUES (7, 1, 2001)");
    Open(good);
    const SourcesDatabase* opened = Window.State().SourcesDatabase.get();
    Open(tableless);

    ASSERT_EQ(Answers.Messages.size(), 2u);
    for (const auto& [message, path] :
         {std::pair{Answers.Messages[0], notes}, std::pair{Answers.Messages[1], tableless}}) {
        EXPECT_EQ(message.Icon, MessageIcon::Critical);
        EXPECT_TRUE(message.Text.contains(path)) << message.Text.toStdString();
    }
    EXPECT_EQ(Window.State().SourcesDatabase.get(), opened);
    EXPECT_EQ(Window.State().DatabasePath, good);
    EXPECT_EQ(Path("lblExtractTo2"), good);
    EXPECT_EQ(Counts(), (QStringList{"1", "0", "0", "0", "0"}));
    EXPECT_TRUE(DatabaseCommandsEnabled());
}

TEST_F(MainWindowTest, FolderCommandConfirmsWhatWasTypedCancelKeepsItAndALongPathIsElided) {
    Open(ScratchSqliteDatabase());
    ChangeFolder(QStringLiteral("  /data/q3 "));
    ASSERT_EQ(Answers.Questions.size(), 1u);
    EXPECT_EQ(Answers.Questions.front().Title, QStringLiteral("Change path to .DAT files"));
    EXPECT_EQ(Answers.Questions.front().DefaultAnswer, DesignFolder);
    ASSERT_EQ(Answers.Messages.size(), 1u);
    EXPECT_EQ(Answers.Messages.front().Text,
              QStringLiteral("Path to data has been selected as:   /data/q3 "));
    EXPECT_EQ(Answers.Messages.front().Icon, MessageIcon::None);
    EXPECT_EQ(Caption("lblExtractFrom2"), QStringLiteral("  /data/q3 "));

    const QString longPath = QStringLiteral("/data/") + QString(200, u'x') + QStringLiteral("/q3/");
    ChangeFolder(longPath);
    EXPECT_EQ(Path("lblExtractFrom2"), longPath);
    EXPECT_TRUE(Caption("lblExtractFrom2").startsWith(u"/data/"));
    EXPECT_TRUE(Caption("lblExtractFrom2").endsWith(u"/q3/"));
    EXPECT_TRUE(Caption("lblExtractFrom2").contains(u'…'));

    const std::size_t confirmed = Answers.Messages.size();
    Answers.TextAnswers.push_back(std::nullopt);
    Trigger("mnuLocateDATFiles");
    EXPECT_EQ(Answers.Questions.back().DefaultAnswer, longPath);
    EXPECT_EQ(Answers.Messages.size(), confirmed) << "no confirmation";
    EXPECT_EQ(Path("lblExtractFrom2"), longPath);
    EXPECT_EQ(Window.State().DatFolder, longPath);
}

// Where no .DAT file is found, a folder without its final separator is named with the one
// that works; the folder box offers the folder used last, and Cancel keeps it.
TEST_F(MainWindowTest, NoDatFilesNamesAMissingSeparatorAndCancelKeepsTheFolder) {
    DatFolder(1);
    Open(ScratchSqliteDatabase());
    ChangeFolder(Folder.path());
    Answers.Messages.clear();
    Answers.TextAnswers.push_back(std::nullopt);
    Trigger("mnuExtractEmissionsData");

    ASSERT_EQ(Answers.Messages.size(), 1u);
    EXPECT_EQ(Answers.Messages.front().Text,
              QStringLiteral("You have not specified a valid .DAT file directory.\n%1 is a folder, "
                             "but lacks its final /: enter %1/ for the .DAT files in it.")
                  .arg(Folder.path()));
    EXPECT_EQ(Answers.Questions.back().DefaultAnswer, Folder.path());
    EXPECT_EQ(Window.State().DatFolder, Folder.path());
    EXPECT_EQ(Path("lblExtractFrom2"), Folder.path());
}

// Change path to Sources DB opens what is typed. The next run starts with no database open,
// offers the last ones opened, newest first, and the folder used last.
TEST_F(MainWindowTest, ChangePathToSourcesDbAndWhatTheNextRunRemembers) {
    const QString first = ScratchSqliteDatabase();
    const QString second = ScratchSqliteDatabase();
    Open(first);
    Answers.TextAnswers.push_back(second);
    Trigger("mnuLocateSourcesDB");
    EXPECT_EQ(Answers.Questions.back().Title, QStringLiteral("Change path to Sources DB"));
    EXPECT_EQ(Answers.Questions.back().DefaultAnswer, first);
    EXPECT_EQ(Path("lblExtractTo2"), second);
    EXPECT_EQ(Window.State().DatabasePath, second);
    ChangeFolder(QStringLiteral("/data/q3/"));

    MainWindow next(Answers, Settings);
    EXPECT_TRUE(next.findChild<QLabel*>("lblExtractTo2")->text().isEmpty());
    const QList<QAction*> recent = next.findChild<QMenu*>("mnuRecentDatabases")->actions();
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent.at(0)->data().toString(), second);
    QSignalSpy opened(&next, &MainWindow::commandFinished);
    recent.at(1)->trigger();
    ASSERT_TRUE(opened.wait(60000));
    EXPECT_EQ(next.State().DatabasePath, first);
    Answers.TextAnswers.push_back(std::nullopt);
    Trigger("mnuLocateDATFiles", &next);
    EXPECT_EQ(Answers.Questions.back().DefaultAnswer, QStringLiteral("/data/q3/"));

    RecentPlaces places(Settings); // at most five, a URI without its password
    places.AddDatabase("postgresql://tw:secret@db.example/sources?password=x&sslmode=require");
    EXPECT_EQ(places.Databases().front(), "postgresql://tw@db.example/sources?sslmode=require");
    for (int i = 1; i <= 5; ++i)
        places.AddDatabase(QStringLiteral("/db/%1.db").arg(i));
    EXPECT_EQ(places.Databases(),
              QStringList({"/db/5.db", "/db/4.db", "/db/3.db", "/db/2.db", "/db/1.db"}));
}

// Opening shows that it opens, and that it waits while another program holds the file locked.
TEST_F(MainWindowTest, OpeningALockedDatabaseSaysThatItWaits) {
    const QString path = ScratchSqliteDatabase();
    test::HeldLock lock(path);
    QSignalSpy finished(&Window, &MainWindow::commandFinished);
    Answers.FileChoices.push_back(path);
    Item("mnuOpenSourcesDB")->trigger();
    EXPECT_TRUE(Caption("lblExtractTo2").startsWith(QStringLiteral("Opening… ")));
    EXPECT_EQ(Window.cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Caption("lblExtractTo2").startsWith(u"Waiting for the database… "); }, 4500));
    lock.Release();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(Path("lblExtractTo2"), path);
    EXPECT_EQ(Counts(), (QStringList{"0", "0", "0", "0", "0"}));
    EXPECT_NE(Window.cursor().shape(), Qt::BusyCursor);
}

// The captions and the batch bar are painted file by file, in order, and the message ends the
// batch; the counts are what the database holds then.
TEST_F(MainWindowTest, HourlyBatchShowsEachFileAndItsShareOfTheBatch) {
    Open(ScratchSqliteDatabase());
    ChangeFolder(DatFolder(4));
    Answers.Messages.clear();
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));

    QStringList captionsPainted;
    PaintWatcher captionWatcher(Control("lblNumofFiles2"), [&](QWidget* label) {
        const QString caption = static_cast<QLabel*>(label)->text();
        if (caption.endsWith(QStringLiteral(" of 4")))
            AppendIfNew(captionsPainted, caption);
    });
    QList<int> valuesPainted;
    PaintWatcher barWatcher(Control("prgExtractFiles"), [&](QWidget* bar) {
        const int value = static_cast<QProgressBar*>(bar)->value();
        if (value > 0)
            AppendIfNew(valuesPainted, value);
    });
    Trigger("mnuExtractEmissionsData");

    const QStringList everyFile{"Processing .DAT file 1 of 4", "Processing .DAT file 2 of 4",
                                "Processing .DAT file 3 of 4", "Processing .DAT file 4 of 4"};
    EXPECT_EQ(captionsPainted, everyFile);
    EXPECT_EQ(valuesPainted, (QList<int>{25, 50, 75, 100}));
    EXPECT_EQ(Caption("lblExtractingRecordNum"), QStringLiteral("Extracting records from: F4.DAT"));
    EXPECT_EQ(Control<QProgressBar>("prgExtractRecords")->value(), 100);
    ASSERT_EQ(Answers.Messages.size(), 1u);
    EXPECT_EQ(
        Answers.Messages.front().Text,
        QStringLiteral("Hourly emissions data has been successufully extracted from 4 .DAT files"));
    EXPECT_EQ(Answers.Messages.front().Icon, MessageIcon::Information);
    EXPECT_TRUE(Control("fraProgress")->isHidden());
    EXPECT_EQ(Caption("lblHourlyRecords2"), QStringLiteral("4")) << "read again at the end";

    captionsPainted.clear();
    Trigger("mnuExtractHeaderData");
    // The panel shows again with the last batch's caption first.
    EXPECT_EQ(captionsPainted.mid(captionsPainted.indexOf(everyFile.front())), everyFile);
    EXPECT_TRUE(Answers.Messages.back().Text.startsWith(
        QStringLiteral("Header information has been successufully extracted from 4 ")));
    EXPECT_EQ(Counts(), (QStringList{"1", "1", "1", "1", "4"})) << "one facility and unit";

    // Both options start off; with them the batch reads a sub-folder too and skips the files
    // loaded before, each skipped file moving the batch bar on.
    EXPECT_FALSE(Item("mnuIncludeSubfolders")->isChecked());
    EXPECT_FALSE(Item("mnuSkipLoadedFiles")->isChecked());
    QDir(Folder.path()).mkdir(QStringLiteral("sub"));
    test::WriteDatFile(Folder, QStringLiteral("sub/F9.DAT"),
                       {test::FacilityLine("003456"),
                        test::SO2ConcLine("U9", "000101", "00", "  12.5", "  12.6", "100.0")});
    Item("mnuIncludeSubfolders")->trigger();
    Item("mnuSkipLoadedFiles")->trigger();
    valuesPainted.clear();
    Trigger("mnuExtractEmissionsData");
    EXPECT_TRUE(Answers.Messages.back().Text.contains(
        QStringLiteral("4 .DAT files were skipped: they were loaded before")))
        << Answers.Messages.back().Text;
    EXPECT_EQ(valuesPainted.last(), 100);
    EXPECT_EQ(Caption("lblHourlyRecords2"), QStringLiteral("5"));
}

// While long files are written the window keeps handling events, the commands that would
// touch the database are shown disabled, and F1 opens the About box while the batch goes on.
TEST_F(MainWindowTest, TheWindowStaysResponsiveDuringABatch) {
    Open(ScratchSqliteDatabase());
    ChangeFolder(DatFolder(3, 24 * 150));
    Window.show();
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    auto openAbout = [] {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == u"frmAbout" ? modal : nullptr;
    };
    bool aboutAsked = false;
    int filesUnderAbout = 0;
    QObject::connect(Control<QProgressBar>("prgExtractFiles"), &QProgressBar::valueChanged, &Window,
                     [&](int value) {
                         if (openAbout())
                             ++filesUnderAbout;
                         else if (value > 0 && !std::exchange(aboutAsked, true))
                             QTimer::singleShot(0, &Window,
                                                [&] { QTest::keyClick(&Window, Qt::Key_F1); });
                     });
    QObject::connect(&Window, &MainWindow::commandFinished, &Window, [&] {
        if (QWidget* about = openAbout())
            about->close();
    });
    int ticks = 0;
    bool disabledDuringBatch = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &Window, [&] {
        if (!Window.CommandRunning())
            return;
        ++ticks;
        disabledDuringBatch = !Item("mnuOpenSourcesDB")->isEnabled() &&
                              !Control<QMenu>("mnuExtract")->menuAction()->isEnabled() &&
                              !Control<QMenu>("mnuView")->menuAction()->isEnabled() &&
                              !Control<QMenu>("mnuRecentDatabases")->menuAction()->isEnabled() &&
                              Item("mnuExit")->isEnabled();
    });
    timer.start(1);
    Trigger("mnuExtractEmissionsData");
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(disabledDuringBatch);
    EXPECT_TRUE(DatabaseCommandsEnabled());
    EXPECT_TRUE(Control<QMenu>("mnuRecentDatabases")->menuAction()->isEnabled());
    EXPECT_GT(filesUnderAbout, 0) << "the batch went on behind the About box";
    EXPECT_EQ(Caption("lblHourlyRecords2"), QString::number(3 * 24 * 150));
}

// Closing during a batch asks; No goes on, Yes stops after the file being written, whose rows
// are then all there, refreshes the counts and closes without another word.
TEST_F(MainWindowTest, ClosingDuringABatchAsksAndYesStopsAfterACompleteFile) {
    constexpr int Files = 6;
    constexpr int Hours = 24 * 100; // long enough that the window answers within a file
    const QString database = ScratchSqliteDatabase();
    Open(database);
    ChangeFolder(DatFolder(Files, Hours));
    Answers.Messages.clear();
    Window.show();
    Answers.YesNoAnswers = {false, true};
    int closes = 0;
    QObject::connect(Control<QProgressBar>("prgExtractFiles"), &QProgressBar::valueChanged, &Window,
                     [&](int) {
                         if (closes++ < 2)
                             Window.close();
                     });
    Trigger("mnuExtractEmissionsData");

    EXPECT_EQ(Answers.YesNoQuestions.size(), 2u);
    EXPECT_FALSE(Window.isVisible());
    const qint64 rows = QueryValue(database, "SELECT COUNT(*) FROM EMISSIONS").toLongLong();
    EXPECT_EQ(rows % Hours, 0) << "only whole files";
    EXPECT_GE(rows, 2 * Hours) << "No went on past the first file";
    EXPECT_LT(rows, Files * Hours);
    EXPECT_TRUE(Answers.Messages.empty()) << Answers.Messages.front().Text.toStdString();
    EXPECT_EQ(Caption("lblHourlyRecords2"), QString::number(rows)) << "counts refreshed";
    EXPECT_EQ(Window.State().SourcesDatabase, nullptr) << "closed with the window";
}

// The window taken down during a batch, whatever takes it down: the batch no longer waits for
// it, not even for a message, and stops after a whole file.
TEST_F(MainWindowTest, DestroyedDuringABatchTheWindowWaitsOnlyForTheFileBeingWritten) {
    const QString database = ScratchSqliteDatabase();
    auto window = std::make_unique<MainWindow>(Answers, Settings);
    Open(database, window.get());
    ChangeFolder(Folder.filePath(QStringLiteral("none/")), window.get());
    Answers.Messages.clear();
    window->findChild<QAction*>("mnuExtractEmissionsData")->trigger(); // will ask for a folder
    window.reset();
    EXPECT_TRUE(Answers.Messages.empty());

    constexpr int Files = 4;
    constexpr int Hours = 24 * 100;
    window = std::make_unique<MainWindow>(Answers, Settings);
    Open(database, window.get());
    ChangeFolder(DatFolder(Files, Hours), window.get());
    Answers.Messages.clear();
    QEventLoop batchStarted;
    QObject::connect(window->findChild<QProgressBar*>("prgExtractFiles"),
                     &QProgressBar::valueChanged, &batchStarted, &QEventLoop::quit);
    window->findChild<QAction*>("mnuExtractEmissionsData")->trigger();
    batchStarted.exec();
    window.reset();

    const qint64 rows = QueryValue(database, "SELECT COUNT(*) FROM EMISSIONS").toLongLong();
    EXPECT_EQ(rows % Hours, 0) << "only whole files";
    EXPECT_LT(rows, Files * Hours);
    EXPECT_TRUE(Answers.Messages.empty());
}

TEST_F(MainWindowTest, FailingBatchIsReportedAndTheWindowStaysOpenForMore) {
    const QString path = ScratchSqliteDatabase();
    Open(path);
    ChangeFolder(DatFolder(2));
    Answers.Messages.clear();
    RunSql(path, "DROP TABLE EMISSIONS");

    Trigger("mnuExtractEmissionsData");
    ASSERT_EQ(Answers.Messages.size(), 1u);
    EXPECT_EQ(Answers.Messages.front().Icon, MessageIcon::Critical);
    EXPECT_TRUE(DatabaseCommandsEnabled());
    ChangeFolder(QStringLiteral("/next/"));
    EXPECT_EQ(Caption("lblExtractFrom2"), QStringLiteral("/next/"));
}

TEST_F(MainWindowTest, AboutBoxIsModalOverTheWindow) {
    QString modalName;
    QTimer::singleShot(0, &Window, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        modalName = modal->objectName();
        Open(ScratchSqliteDatabase()); // not taken while the box is open
        modal->close();
    });
    Trigger("mnuTarnwick");
    EXPECT_EQ(modalName, QStringLiteral("frmAbout"));
    EXPECT_TRUE(Answers.FileRequests.empty());
}

TEST_F(MainWindowTest, ExitClosesTheWindowAndTheDatabase) {
    Window.show();
    Open(ScratchSqliteDatabase());
    ASSERT_NE(Window.State().SourcesDatabase, nullptr);
    Trigger("mnuExit");
    EXPECT_FALSE(Window.isVisible());
    EXPECT_EQ(Window.State().SourcesDatabase, nullptr);
    EXPECT_TRUE(Answers.Messages.empty());
}

// The one dialog whose answer the window acts on: Yes is yes, No is no.
TEST(QtDialogsTest, YesOrNoIsTheButtonClicked) {
    QtDialogs dialogs;
    for (const auto& [button, answer] :
         {std::pair{QMessageBox::Yes, true}, {QMessageBox::No, false}}) {
        QTimer::singleShot(0, [button] {
            qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(button)->click();
        });
        EXPECT_EQ(dialogs.AskYesNo(nullptr, QStringLiteral("Tarnwick"), QStringLiteral("Stop?")),
                  answer);
    }
}

// Browse fills in the folder chosen with its final separator; a browse cancelled keeps the text.
TEST(FolderDialogTest, BrowseFillsInTheFolderChosenWithItsFinalSeparator) {
    QStringList chosen{"/data/q3", ""};
    FolderDialog dialog(nullptr, "Change path to .DAT files", "Folder:", "/old/",
                        [&](QWidget*, const QString&) { return chosen.takeFirst(); });
    auto* browse = dialog.findChild<QPushButton*>("cmdBrowse");
    browse->click();
    EXPECT_EQ(dialog.Folder(), QStringLiteral("/data/q3/"));
    browse->click();
    EXPECT_EQ(dialog.Folder(), QStringLiteral("/data/q3/"));
}

} // namespace
} // namespace tarnwick
