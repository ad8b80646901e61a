#include "sample_records.h"

#include "fake_backend.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A one-page PDF with a line of text, its cross-reference table counted out.
QByteArray sampleRecordsPdf()
{
    const QByteArray text = "BT /F1 24 Tf 72 720 Td (Beitragsbescheid 2025) Tj ET";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
           + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

quint32 sampleRecordsCrc(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray sampleRecordsBigEndian(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

QByteArray sampleRecordsChunk(const QByteArray &type, const QByteArray &data)
{
    return sampleRecordsBigEndian(quint32(data.size())) + type + data
           + sampleRecordsBigEndian(sampleRecordsCrc(type + data));
}

// A 48 × 32 PNG in the documents' purple.
QByteArray sampleRecordsPng()
{
    constexpr int width = 48;
    constexpr int height = 32;
    QByteArray rows;
    for (int y = 0; y < height; ++y) {
        rows += '\0'; // no filter
        for (int x = 0; x < width; ++x)
            rows += QByteArray("\x7B\x1F\xA2", 3);
    }
    // qCompress writes a zlib stream after four bytes of length.
    const QByteArray compressed = qCompress(rows).mid(4);
    const QByteArray header = sampleRecordsBigEndian(width) + sampleRecordsBigEndian(height)
                              + QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + sampleRecordsChunk("IHDR", header)
           + sampleRecordsChunk("IDAT", compressed) + sampleRecordsChunk("IEND", QByteArray());
}

FakeResponse sampleRecordsFile(const QString &name, const QByteArray &bytes)
{
    const QJsonObject file{{QStringLiteral("filename"), name},
                           {QStringLiteral("data"), QString::fromLatin1(bytes.toBase64())}};
    const QJsonObject answer{{QStringLiteral("success"), true}, {QStringLiteral("data"), file}};
    return FakeResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

} // namespace

void addSampleRecords(FakeBackend &backend)
{
    backend.setRoute("GET", QStringLiteral("/api/auth/my_dokumente.php"),
                     FakeResponse::json(R"json({
        "success": true,
        "data": {
            "stats": {"total": 7},
            "dokumente": [
                {"id": 1, "dokument_name": "Beitragsbescheid 2025",
                 "original_filename": "beitragsbescheid_2025.pdf", "filesize": 48213,
                 "created_at": "2025-01-15T09:30:00Z", "beschreibung": "Jahresbeitrag und Fälligkeiten",
                 "uploaded_by_name": "Kassierer"},
                {"id": 2, "dokument_name": "Aufnahmeantrag", "original_filename": "aufnahme.docx",
                 "filesize": 1048576, "created_at": "2024-11-02 14:00:00",
                 "uploaded_by_name": "Vorstand"},
                {"id": 3, "dokument_name": "Beitragsliste", "original_filename": "beitraege.xlsx",
                 "filesize": "1280", "created_at": "2024-10-01"},
                {"id": 4, "dokument_name": "Mitgliedsausweis (Foto)",
                 "original_filename": "ausweis.png", "filesize": 512, "created_at": "2024-09-12"},
                {"id": 5, "dokument_name": "Hinweise", "original_filename": "hinweise.txt",
                 "filesize": 2048, "created_at": "2024-08-30T12:00:00+02:00"},
                {"id": 6, "dokument_name": "Gesperrtes Dokument",
                 "original_filename": "intern.pdf", "filesize": 0},
                {"id": 7, "dokument_name": "Ohne Inhalt", "original_filename": "leer.pdf"}
            ]
        }
    })json"));
    backend.setHandler(
        "POST", QStringLiteral("/api/auth/my_dokumente_download.php"),
        [](const RecordedRequest &request) {
            const int id = QJsonDocument::fromJson(request.body).object().value("id").toInt();
            switch (id) {
            case 1:
                return sampleRecordsFile(QStringLiteral("beitragsbescheid_2025.pdf"),
                                         sampleRecordsPdf());
            case 2:
                return sampleRecordsFile(QStringLiteral("aufnahme.docx"),
                                         QByteArray("PK\x03\x04", 4));
            case 4:
                return sampleRecordsFile(QStringLiteral("ausweis.png"), sampleRecordsPng());
            case 5:
                return sampleRecordsFile(QStringLiteral("hinweise.txt"),
                                         "Bitte Änderungen der Anschrift dem Vorstand melden.\n");
            case 6:
                return FakeResponse::json(
                    R"({"success":false,"message":"Kein Zugriff auf dieses Dokument"})");
            case 7:
                return FakeResponse::json(R"({"success":true,"data":{}})");
            default:
                return sampleRecordsFile(QStringLiteral("../../beitraege.xlsx"),
                                         QByteArray("PK\x03\x04", 4));
            }
        });
    backend.setRoute("GET", QStringLiteral("/api/auth/my_verwarnungen.php"), FakeResponse::json(R"({
        "success": true,
        "data": {
            "stats": {"total": 4, "ermahnung": 1, "abmahnung": 1, "letzte_abmahnung": 1},
            "warnings": [
                {"typ": "ermahnung", "datum": "2024-11-02", "grund": "Verspätete Beitragszahlung",
                 "beschreibung": "Der Beitrag für das dritte Quartal ging drei Wochen zu spät ein.",
                 "created_by_name": "Kassierer"},
                {"typ": "abmahnung", "datum": "2025-01-20T10:00:00Z",
                 "grund": "Störung der Mitgliederversammlung", "created_by_name": "Vorstand"},
                {"typ": "letzte_abmahnung", "datum": "2025-03-01",
                 "grund": "Wiederholter Verstoß gegen die Satzung", "beschreibung": ""},
                {"typ": "hinweis", "datum": "2025-03-05", "grund": "Unbekannte Stufe"}
            ]
        }
    })"));
}
