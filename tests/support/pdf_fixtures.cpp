#include "support/pdf_fixtures.h"

#include <QList>

namespace {

constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;

// PDF rectangles count from the bottom-left corner; the tests look from the top-left.
QRectF fromPdf(double left, double bottom, double right, double top)
{
    return QRectF(left, kPageHeight - top, right - left, top - bottom);
}

// A classic PDF file: numbered objects, then the cross-reference table with each one's offset.
class PdfWriter
{
public:
    // Object numbers start at 1, in the order added.
    void add(const QByteArray &body) { m_objects.append(body); }
    static QByteArray stream(const QByteArray &dictionary, const QByteArray &data)
    {
        return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n"
               + data + "\nendstream";
    }

    QByteArray finish() const
    {
        QByteArray file("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n");
        QList<qsizetype> offsets;
        for (qsizetype i = 0; i < m_objects.size(); ++i) {
            offsets.append(file.size());
            file += QByteArray::number(i + 1) + " 0 obj\n" + m_objects.at(i) + "\nendobj\n";
        }
        const qsizetype xref = file.size();
        file += "xref\n0 " + QByteArray::number(m_objects.size() + 1) + "\n";
        file += "0000000000 65535 f \n";
        for (const qsizetype offset : offsets)
            file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        file += "trailer\n<< /Size " + QByteArray::number(m_objects.size() + 1)
                + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return file;
    }

private:
    QList<QByteArray> m_objects;
};

// The printed text both files share: a heading, the field's label, the check box's label and
// the line the highlight marks.
QByteArray printedText()
{
    return "BT /F1 18 Tf 72 780 Td (Antrag auf Beitragsermaessigung) Tj ET\n"
           "BT /F1 11 Tf 72 720 Td (Name des Mitglieds) Tj ET\n"
           "BT /F1 11 Tf 98 645 Td (Die Angaben sind vollstaendig.) Tj ET\n"
           "BT /F1 12 Tf 72 566 Td (Beitrag ab 1. Juli: 12,00 EUR monatlich) Tj ET\n";
}

// Objects 1 to 6 of both files: catalogue, page tree, page, its text and the two fonts.
void addPage(PdfWriter &writer, bool withForm)
{
    QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R";
    if (withForm)
        catalog += " /AcroForm << /Fields [7 0 R 8 0 R] /NeedAppearances true"
                   " /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R /ZaDb 6 0 R >> >> >>";
    writer.add(catalog + " >>");
    writer.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
                      " /Resources << /Font << /F1 5 0 R >> >>";
    if (withForm)
        page += " /Annots [7 0 R 8 0 R 11 0 R 12 0 R]";
    writer.add(page + " >>");
    writer.add(PdfWriter::stream("", printedText()));
    writer.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    writer.add("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
}

} // namespace

namespace PdfFixtures {

FormPage filledForm()
{
    FormPage page;
    page.pageSize = QSizeF(kPageWidth, kPageHeight);
    page.textField = fromPdf(72, 690, 320, 714);
    page.checkBox = fromPdf(72, 640, 90, 658);
    page.highlight = fromPdf(72, 561, 330, 579);
    page.note = fromPdf(420, 690, 444, 714);

    PdfWriter writer;
    addPage(writer, true);
    // 7: the text field and its widget in one object, with a value and no appearance stream.
    writer.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (mitglied_name)"
               " /V (Erika Mustermann) /DA (/Helv 12 Tf 0 0 0.6 rg) /Rect [72 690 320 714]"
               " /F 4 /P 3 0 R /MK << /BC [0 0 0] /BG [0.92 0.95 1] >> >>");
    // 8: the check box, checked ("Yes"), with its two appearances (9 and 10).
    writer.add("<< /Type /Annot /Subtype /Widget /FT /Btn /T (angaben_vollstaendig) /V /Yes"
               " /AS /Yes /Rect [72 640 90 658] /F 4 /P 3 0 R /DA (/ZaDb 0 Tf 0 g)"
               " /MK << /CA (4) /BC [0 0 0] >> /AP << /N << /Yes 9 0 R /Off 10 0 R >> >> >>");
    writer.add(PdfWriter::stream("/Type /XObject /Subtype /Form /BBox [0 0 18 18]"
                                 " /Resources << /Font << /ZaDb 6 0 R >> >>",
                                 "0 G 1 w 0.5 0.5 17 17 re S\n"
                                 "BT 0 g /ZaDb 14 Tf 3 4 Td (4) Tj ET"));
    writer.add(PdfWriter::stream("/Type /XObject /Subtype /Form /BBox [0 0 18 18]",
                                 "0 G 1 w 0.5 0.5 17 17 re S"));
    // 11: a yellow highlight over the fee line; 12: a note with its text.
    writer.add("<< /Type /Annot /Subtype /Highlight /Rect [72 561 330 579]"
               " /QuadPoints [72 579 330 579 72 561 330 561] /C [1 0.9 0] /F 4 /P 3 0 R"
               " /T (Vorstand) /Contents (Bitte bis 30. Juni bestaetigen) >>");
    writer.add("<< /Type /Annot /Subtype /Text /Rect [420 690 444 714] /Name /Note"
               " /C [1 0.75 0] /F 4 /P 3 0 R /T (Vorstand) /Contents (Unterschrift fehlt noch)"
               " /Open false >>");
    page.pdf = writer.finish();
    return page;
}

QByteArray blankForm()
{
    PdfWriter writer;
    addPage(writer, false);
    return writer.finish();
}

} // namespace PdfFixtures
