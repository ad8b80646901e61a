// The shared widgets of the UI kit, in every look they have.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "widgets/kit/app_bar.h"
#include "widgets/kit/app_dialog.h"
#include "widgets/kit/chip.h"
#include "widgets/kit/count_badge.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/theme.h"
#include "widgets/kit/typewriter_label.h"
#include "widgets/kit/width_band.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *kitHeading(const QString &text)
{
    QLabel *label = PlainText::label(text);
    label->setFont(Theme::font(16.0 / 14.0, QFont::Medium));
    return label;
}

// A page with an app bar and a scrolling column.
Page *kitPage(GalleryScene &scene, const QString &title, QVBoxLayout *&column)
{
    auto *page = new Page();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(title);
    bar->showBackButton(scene.text({{"de", "Zurück"}, {"ar", "رجوع"}, {"en", "Back"}}));
    layout->addWidget(bar);
    auto *scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget();
    column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    return page;
}

Page *kitBackgroundPage(GalleryScene &scene)
{
    QVBoxLayout *column = nullptr;
    Page *page = kitPage(
        scene, scene.text({{"de", "Übersicht"}, {"ar", "نظرة عامة"}, {"en", "Overview"}}), column);
    for (int i = 0; i < 6; ++i) {
        auto *line = new ElidedLabel(
            scene.text({{"de", "Ein Eintrag der Seite unter dem Dialog, abgedunkelt."},
                        {"ar", "عنصر من الصفحة تحت مربع الحوار، معتم."},
                        {"en", "An entry of the page beneath the dialog, dimmed."}}));
        column->addWidget(line);
    }
    column->addStretch();
    return page;
}

AppDialog *kitDialog(GalleryScene &scene)
{
    auto *dialog = new AppDialog();
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *title = PlainText::label(scene.text(
        {{"de", "Änderungen verwerfen?"}, {"ar", "تجاهل التغييرات؟"}, {"en", "Discard changes?"}}));
    title->setFont(Theme::font(24.0 / 14.0));
    title->setWordWrap(true);
    layout->addWidget(title);
    auto *body = PlainText::label(scene.text(
        {{"de", "Ihre Eingaben in diesem Formular gehen verloren, wenn Sie es jetzt schließen."},
         {"ar", "ستفقد البيانات التي أدخلتها في هذا النموذج إذا أغلقته الآن."},
         {"en", "What you entered in this form is lost when you close it now."}}));
    body->setWordWrap(true);
    layout->addWidget(body);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    auto *cancel =
        new QPushButton(scene.text({{"de", "Abbrechen"}, {"ar", "إلغاء"}, {"en", "Cancel"}}));
    Theme::styleButton(cancel, Theme::ButtonRole::Text);
    auto *discard =
        new QPushButton(scene.text({{"de", "Verwerfen"}, {"ar", "تجاهل"}, {"en", "Discard"}}));
    Theme::styleButton(discard, Theme::ButtonRole::Filled);
    buttons->addWidget(cancel);
    buttons->addWidget(discard);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(discard, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

} // namespace

GALLERY_ENTRY(kitOverview, "kit_overview")
{
    QVBoxLayout *column = nullptr;
    Page *page = kitPage(
        scene, scene.text({{"de", "Komponenten"}, {"ar", "المكونات"}, {"en", "Components"}}),
        column);
    auto *bar = page->findChild<AppBar *>();
    QToolButton *chat = bar->addAction(
        QStringLiteral("chat"),
        scene.text({{"de", "Live-Chat"}, {"ar", "دردشة مباشرة"}, {"en", "Live chat"}}));
    auto *chatBadge = new CountBadge();
    chatBadge->attachTo(chat);
    chatBadge->setCount(3);
    QToolButton *tickets =
        bar->addAction(QStringLiteral("support_agent"), scene.text({{"de", "Problem melden"},
                                                                    {"ar", "الإبلاغ عن مشكلة"},
                                                                    {"en", "Report a problem"}}));
    auto *ticketBadge = new CountBadge();
    ticketBadge->attachTo(tickets);
    ticketBadge->setCount(120);

    const WidthBand band = WidthBands::of(scene.window());
    const int columns = WidthBands::pick(band, 1, 2, scene.width() >= 600 ? 4 : 2);

    column->addWidget(
        kitHeading(scene.text({{"de", "Schaltflächen"}, {"ar", "الأزرار"}, {"en", "Buttons"}})));
    auto *buttons = new QGridLayout();
    const std::pair<Theme::ButtonRole, QString> roles[] = {
        {Theme::ButtonRole::Filled,
         scene.text({{"de", "Speichern"}, {"ar", "حفظ"}, {"en", "Save"}})},
        {Theme::ButtonRole::Tonal,
         scene.text({{"de", "Mehr erfahren"}, {"ar", "اعرف المزيد"}, {"en", "Learn more"}})},
        {Theme::ButtonRole::Outlined,
         scene.text({{"de", "Später"}, {"ar", "لاحقًا"}, {"en", "Later"}})},
        {Theme::ButtonRole::Text,
         scene.text({{"de", "Abbrechen"}, {"ar", "إلغاء"}, {"en", "Cancel"}})},
    };
    int index = 0;
    for (const auto &[role, label] : roles) {
        auto *button = new QPushButton(label);
        Theme::styleButton(button, role);
        buttons->addWidget(button, index / columns, index % columns);
        ++index;
    }
    auto *disabled =
        new QPushButton(scene.text({{"de", "Gesperrt"}, {"ar", "معطل"}, {"en", "Disabled"}}));
    Theme::styleButton(disabled, Theme::ButtonRole::Filled);
    disabled->setEnabled(false);
    buttons->addWidget(disabled, index / columns, index % columns);
    column->addLayout(buttons);

    column->addWidget(kitHeading(scene.text(
        {{"de", "Chips und Pillen"}, {"ar", "الشرائح والعلامات"}, {"en", "Chips and pills"}})));
    auto *chips = new QHBoxLayout();
    auto *all = new Chip(scene.text({{"de", "Alle"}, {"ar", "الكل"}, {"en", "All"}}));
    all->setCheckable(true);
    all->setChecked(true);
    auto *open = new Chip(scene.text({{"de", "Offen"}, {"ar", "مفتوحة"}, {"en", "Open"}}));
    open->setCheckable(true);
    auto *warnings = new Chip(
        scene.text({{"de", "Verwarnungen: 2"}, {"ar", "إنذارات: 2"}, {"en", "Warnings: 2"}}));
    warnings->setIconName(QStringLiteral("warning_amber"));
    warnings->setColors(QColor(0xFFF3E0), QColor(0xE65100));
    chips->addWidget(all);
    chips->addWidget(open);
    chips->addWidget(warnings);
    chips->addStretch();
    column->addLayout(chips);
    auto *pills = new QHBoxLayout();
    auto *active = new Pill(scene.text({{"de", "Aktiv"}, {"ar", "نشط"}, {"en", "Active"}}));
    active->setColors(QColor(0xE8F5E9), QColor(0x2E7D32));
    auto *count = new Pill(QStringLiteral("3/8"));
    count->setIconName(QStringLiteral("schedule"));
    count->setColors(QColor(0xFFF8E1), QColor(0xFF8F00));
    auto *verified =
        new Pill(scene.text({{"de", "Verifiziert"}, {"ar", "موثق"}, {"en", "Verified"}}));
    verified->setIconName(QStringLiteral("verified"));
    auto *ended = new Pill(scene.text({{"de", "Gekündigt"}, {"ar", "ملغاة"}, {"en", "Cancelled"}}));
    ended->setColors(QColor(0x9E9E9E), Qt::white);
    pills->addWidget(active);
    pills->addWidget(count);
    pills->addWidget(verified);
    pills->addWidget(ended);
    pills->addStretch();
    column->addLayout(pills);

    column->addWidget(kitHeading(scene.text({{"de", "Texte"}, {"ar", "النصوص"}, {"en", "Texts"}})));
    auto *typed = new TypewriterLabel();
    typed->setFullText(scene.text({{"de", "Guten Morgen, lieber Besucher!"},
                                   {"ar", "صباح الخير أيها الزائر العزيز!"},
                                   {"en", "Good morning, dear visitor!"}}));
    typed->setFont(Theme::font(18.0 / 14.0, QFont::DemiBold));
    typed->finish();
    column->addWidget(typed);
    auto *elided = new ElidedLabel(scene.text(
        {{"de",
          "Dieser sehr lange Hinweis wird auf höchstens zwei Zeilen gekürzt, damit die Karte ihre "
          "Höhe behält und nichts verrutscht, auch wenn der Server einen Roman schickt."},
         {"ar",
          "هذا التنبيه الطويل جدًا يتم اختصاره إلى سطرين على الأكثر حتى تحتفظ البطاقة بارتفاعها ولا "
          "يتحرك أي شيء من مكانه، حتى لو أرسل الخادم رواية كاملة."},
         {"en",
          "This very long notice is cut to at most two lines so the card keeps its height and "
          "nothing shifts, even when the server sends a novel."}}));
    column->addWidget(elided);
    auto *outside = PlainText::label(QStringLiteral("<b>Server-Text</b> &amp; <i>kein HTML</i>"));
    column->addWidget(outside);
    auto *field = new QLineEdit();
    field->setPlaceholderText(
        scene.text({{"de", "Mitgliedsnummer"}, {"ar", "رقم العضوية"}, {"en", "Member number"}}));
    column->addWidget(field);
    auto *check = new QCheckBox(scene.text({{"de", "Anonyme Diagnose erlauben"},
                                            {"ar", "السماح بالتشخيص المجهول"},
                                            {"en", "Allow anonymous diagnostics"}}));
    check->setChecked(true);
    column->addWidget(check);
    auto *progressRow = new QHBoxLayout();
    progressRow->addWidget(new ProgressRing(32));
    progressRow->addWidget(PlainText::label(
        scene.text({{"de", "Breitenstufe: "}, {"ar", "فئة العرض: "}, {"en", "Width band: "}})
        + WidthBands::pick(band, QStringLiteral("< 360"), QStringLiteral("360–399"),
                           QStringLiteral("≥ 400"))));
    progressRow->addStretch();
    column->addLayout(progressRow);
    column->addStretch();
    scene.push(page);
}

GALLERY_ENTRY(kitLoadStates, "kit_load_states")
{
    QVBoxLayout *column = nullptr;
    Page *page = kitPage(
        scene, scene.text({{"de", "Ladezustände"}, {"ar", "حالات التحميل"}, {"en", "Load states"}}),
        column);
    auto *grid = new QGridLayout();
    const bool wide = scene.width() >= 600;
    for (int i = 0; i < 3; ++i) {
        auto *content = PlainText::label(scene.text(
            {{"de", "Inhalt geladen."}, {"ar", "تم تحميل المحتوى."}, {"en", "Content loaded."}}));
        content->setAlignment(Qt::AlignCenter);
        auto *view = new LoadStateView(content);
        view->setMinimumHeight(wide ? 420 : 190);
        view->setRetryText(
            scene.text({{"de", "Erneut versuchen"}, {"ar", "حاول مرة أخرى"}, {"en", "Try again"}}));
        view->setLoadingText(scene.text(
            {{"de", "Wird geladen..."}, {"ar", "جارٍ التحميل..."}, {"en", "Loading..."}}));
        view->setStyleSheet(QStringLiteral("LoadStateView { border: 1px solid #C4C6CF; }"));
        if (i == 1)
            view->showError(
                scene.text({{"de", "Keine Internetverbindung. Bitte überprüfen Sie Ihr Netzwerk."},
                            {"ar", "لا يوجد اتصال بالإنترنت. يرجى التحقق من شبكتك."},
                            {"en", "No internet connection. Please check your network."}}));
        if (i == 2)
            view->showContent();
        if (wide)
            grid->addWidget(view, 0, i);
        else
            grid->addWidget(view, i, 0);
    }
    column->addLayout(grid);
    column->addStretch();
    scene.push(page);
}

GALLERY_ENTRY(kitDialogCenter, "kit_dialog_center")
{
    scene.push(kitBackgroundPage(scene));
    scene.showDialog(kitDialog(scene));
}

GALLERY_ENTRY(kitDialogSheet, "kit_dialog_sheet")
{
    scene.push(kitBackgroundPage(scene));
    auto *sheet = new AppDialog();
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *title =
        PlainText::label(scene.text({{"de", "Notfall"}, {"ar", "طوارئ"}, {"en", "Emergency"}}));
    title->setFont(Theme::font(22.0 / 14.0, QFont::Medium));
    layout->addWidget(title);
    layout->addWidget(PlainText::label(QStringLiteral("10:00 – 12:00 · 14:00 – 17:00")));
    auto *call = new QPushButton(MaterialIcons::icon(QStringLiteral("call"), Qt::white, 18),
                                 scene.text({{"de", "Anrufen"}, {"ar", "اتصال"}, {"en", "Call"}}));
    Theme::styleButton(call, Theme::ButtonRole::Filled);
    auto *sms = new QPushButton(
        MaterialIcons::icon(QStringLiteral("sms"), Theme::scheme().primary, 18),
        scene.text({{"de", "SMS senden"}, {"ar", "إرسال رسالة نصية"}, {"en", "Send a text"}}));
    Theme::styleButton(sms, Theme::ButtonRole::Outlined);
    layout->addWidget(call);
    layout->addWidget(sms);
    scene.showDialog(sheet, DialogOptions{true, DialogPlacement::BottomSheet});
}

GALLERY_ENTRY(kitDialogFullScreen, "kit_dialog_fullscreen")
{
    scene.push(kitBackgroundPage(scene));
    auto *dialog = new AppDialog();
    dialog->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar =
        new AppBar(scene.text({{"de", "Live-Chat"}, {"ar", "دردشة مباشرة"}, {"en", "Live chat"}}));
    bar->addAction(QStringLiteral("call"),
                   scene.text({{"de", "Anrufen"}, {"ar", "اتصال"}, {"en", "Call"}}));
    bar->addAction(QStringLiteral("close"),
                   scene.text({{"de", "Schließen"}, {"ar", "إغلاق"}, {"en", "Close"}}));
    layout->addWidget(bar);
    auto *view = new LoadStateView();
    view->setLoadingText(
        scene.text({{"de", "Verbinde..."}, {"ar", "جارٍ الاتصال..."}, {"en", "Connecting..."}}));
    layout->addWidget(view, 1);
    scene.showDialog(dialog, DialogOptions{false, DialogPlacement::FullScreen});
}

GALLERY_ENTRY(kitPageAboveDialog, "kit_page_above_dialog")
{
    scene.push(kitBackgroundPage(scene));
    scene.showDialog(kitDialog(scene));
    // An incoming call covers open dialogs.
    auto *call = new Page();
    QPalette palette = call->palette();
    palette.setColor(QPalette::Window, QColor(0x0D47A1));
    palette.setColor(QPalette::WindowText, Qt::white);
    call->setPalette(palette);
    auto *layout = new QVBoxLayout(call);
    layout->addStretch();
    auto *icon = new QLabel();
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("ring_volume"), Qt::white, 96, 2.0));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *title = PlainText::label(
        scene.text({{"de", "Eingehender Anruf"}, {"ar", "مكالمة واردة"}, {"en", "Incoming call"}}));
    title->setFont(Theme::font(28.0 / 14.0));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addStretch();
    scene.push(call);
}

namespace {
void kitSnackbar(GalleryScene &scene, Snackbar::Kind kind, const QString &text,
                 std::optional<SnackbarAction> action = std::nullopt)
{
    scene.push(kitBackgroundPage(scene));
    scene.navigator()->snackbar()->showMessage(text, kind, Snackbar::untilDismissed,
                                               std::move(action));
}
} // namespace

GALLERY_ENTRY(kitSnackbarError, "kit_snackbar_error")
{
    kitSnackbar(scene, Snackbar::Kind::Error,
                scene.text({{"de", "Fehler beim Speichern"},
                            {"ar", "خطأ أثناء الحفظ"},
                            {"en", "Error while saving"}}));
}

GALLERY_ENTRY(kitSnackbarSuccess, "kit_snackbar_success")
{
    kitSnackbar(scene, Snackbar::Kind::Success,
                scene.text({{"de", "Daten erfolgreich gespeichert"},
                            {"ar", "تم حفظ البيانات بنجاح"},
                            {"en", "Data saved successfully"}}));
}

GALLERY_ENTRY(kitSnackbarProgress, "kit_snackbar_progress")
{
    kitSnackbar(scene, Snackbar::Kind::Progress,
                scene.text({{"de", "Suche nach Updates..."},
                            {"ar", "جارٍ البحث عن تحديثات..."},
                            {"en", "Searching for updates..."}}));
}

GALLERY_ENTRY(kitSnackbarWarningAction, "kit_snackbar_warning_action")
{
    kitSnackbar(scene, Snackbar::Kind::Warning,
                scene.text({{"de", "Gesamtlimit 100 MB erreicht. Lösche eine bestehende Datei."},
                            {"ar", "تم بلوغ الحد الإجمالي 100 ميغابايت. احذف ملفًا موجودًا."},
                            {"en", "Total limit of 100 MB reached. Delete an existing file."}}),
                SnackbarAction{scene.text({{"de", "OK"}, {"ar", "حسنًا"}, {"en", "OK"}}), [] {}});
}
