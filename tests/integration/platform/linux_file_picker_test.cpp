#include "plugins/linux_file_picker.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

// Qt's own file dialog (no platform theme offers a native one offscreen), answered the way a
// user would: a name typed into the dialog, then open or cancel.
class LinuxFilePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *name : {"scan.PDF", "photo.jpg", "tool.sh", "notes.txt"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
    }

    FilePicker::Request request(bool multiple = false) const
    {
        FilePicker::Request asked;
        asked.parent = window.get();
        asked.extensions = {QStringLiteral("pdf"), QStringLiteral("jpg")};
        asked.filterName = QStringLiteral("Dokumente");
        asked.multiple = multiple;
        return asked;
    }

    // Starts a pick, lets `answer` act on the open dialog and gives what the pick handed back.
    QStringList pick(FilePicker::Request asked, const std::function<void(QFileDialog *)> &answer)
    {
        auto task = picker.pickFiles(std::move(asked));
        QFileDialog *dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            dialog = window ? window->findChild<QFileDialog *>() : nullptr;
            return dialog && dialog->isVisible();
        }));
        if (dialog) {
            EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
            EXPECT_EQ(dialog->nameFilters(),
                      QStringList{QStringLiteral("Dokumente (*.pdf *.PDF *.jpg *.JPG)")});
            dialog->setDirectory(dir.path());
            answer(dialog);
        }
        return runTask(std::move(task), 5s);
    }

    static void type(QFileDialog *dialog, const QString &text)
    {
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(text);
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    LinuxFilePicker picker;
};

TEST_F(LinuxFilePickerTest, HandsBackTheChosenFilesOfAnOfferedType)
{
    struct Case
    {
        const char *typed;
        bool multiple;
        QStringList expected;
    };
    const QList<Case> cases = {
        // An offered extension in capitals is as good as in lower case.
        {"scan.PDF", false, {"scan.PDF"}},
        {"\"photo.jpg\" \"scan.PDF\"", true, {"photo.jpg", "scan.PDF"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QStringList picked = pick(request(c.multiple), [&c](QFileDialog *dialog) {
            type(dialog, QString::fromLatin1(c.typed));
            static_cast<QDialog *>(dialog)->accept();
        });
        QStringList expected;
        for (const QString &name : c.expected)
            expected.append(QDir(dir.path()).absoluteFilePath(name));
        EXPECT_EQ(picked, expected);
    }
}

TEST_F(LinuxFilePickerTest, AFileOfATypeNotOfferedIsRefusedAndTheDialogStaysOpen)
{
    struct Case
    {
        const char *typed;
        bool multiple;
    };
    // Typed past the filter: alone, or among offered ones.
    const QList<Case> cases = {
        {"tool.sh", false},
        {"\"photo.jpg\" \"notes.txt\"", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QStringList picked = pick(request(c.multiple), [&c](QFileDialog *dialog) {
            type(dialog, QString::fromLatin1(c.typed));
            static_cast<QDialog *>(dialog)->accept();
            QCoreApplication::processEvents();
            // Still open, its filter names the offered types, the name waits to be corrected.
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->selectedNameFilter(),
                      QStringLiteral("Dokumente (*.pdf *.PDF *.jpg *.JPG)"));
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(field->hasSelectedText());
            // Another try with an offered file is taken.
            type(dialog, QStringLiteral("photo.jpg"));
            static_cast<QDialog *>(dialog)->accept();
        });
        EXPECT_EQ(picked,
                  QStringList{QDir(dir.path()).absoluteFilePath(QStringLiteral("photo.jpg"))});
    }
}

TEST_F(LinuxFilePickerTest, ACancelledDialogHandsBackNothing)
{
    const QStringList picked = pick(request(), [](QFileDialog *dialog) {
        type(dialog, QStringLiteral("scan.PDF"));
        dialog->reject();
    });
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(LinuxFilePickerTest, AWindowClosedUnderTheDialogEndsThePickWithNothing)
{
    const QStringList picked = pick(request(), [this](QFileDialog *) { window.reset(); });
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(LinuxFilePickerTest, TheTypeFilterIgnoresCase)
{
    EXPECT_TRUE(FilePicker::hasAllowedExtension(QStringLiteral("/a/scan.PDF"), {"pdf"}));
    EXPECT_TRUE(FilePicker::hasAllowedExtension(QStringLiteral("/a/b.c/x.Jpg"), {"jpg"}));
    EXPECT_FALSE(FilePicker::hasAllowedExtension(QStringLiteral("/a/archive.tar.gz"), {"tar"}));
    EXPECT_FALSE(FilePicker::hasAllowedExtension(QStringLiteral("/a/pdf"), {"pdf"}));
    EXPECT_FALSE(FilePicker::hasAllowedExtension(QStringLiteral("/a.pdf/readme"), {"pdf"}));
    EXPECT_TRUE(FilePicker::hasAllowedExtension(QStringLiteral("/a/anything"), {}));
    EXPECT_EQ(LinuxFilePicker::nameFilter(QString(), {"zip"}), QStringLiteral("*.zip *.ZIP"));
    EXPECT_EQ(LinuxFilePicker::nameFilter(QStringLiteral("Belege (neu)"), {"pdf"}),
              QStringLiteral("Belege [neu] (*.pdf *.PDF)"));
}
