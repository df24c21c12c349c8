/*
 * Checks the reading of PDF text and form fields, mostly by round trip: a DocumentSpec describes
 * pages, texts and fields, the builder writes it to a temporary file, and PdfTextDocument or
 * FormFields reads that file back. Expected word boxes come from placed_words, which measures with
 * the builder's own text_width, so what was written and what is expected rest on the same widths.
 * The first test skips the file and gives hand-placed glyphs straight to build_words. Broken and
 * missing files have to end in a PdfError that names the file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "organizer_builder/pdf_builder.h"
#include "pdf/form_fields.h"
#include "pdf/pdf_text_document.h"
#include "support/temp_dir.h"
#include "support/text.h"

namespace pellinor {
namespace {

using builder::DocumentSpec;
using builder::FieldSpec;
using builder::Font;
using builder::PageSpec;
using builder::TextItem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempDir;

TEST(PageText, WordsSplitAtBlanksAndGapsWiderThanThreePoints) {
    // The glyphs are all 10 high and sit at top 100 unless told otherwise, so in this list mostly
    // the horizontal gaps matter.
    auto g = [](std::string t, double x0, double x1, double top = 100) { return Glyph{t, x0, x1, top, top + 10}; };
    PageText page;
    // The glyphs are given out of order, b before a, so the expected "axb" also shows that a line
    // is sorted from left to right. The y at 106 is 3.5 below the x at 102.5 and so is too far
    // even from the nearest glyph of the line above.
    build_words({{g("b", 16, 20), g("a", 10, 13), g(" ", 20, 23), g("c", 23, 27), g("d", 30, 34),
                  g("e", 37.1, 40), g("x", 10, 14, 102.5), g("y", 10, 14, 106)}},
                page);
    // Tops 100 and 102.5 are one line (within 3), 106 another.
    std::vector<std::string> words;
    for (const Word& w : page.words) {
        words.push_back(w.text);
    }
    // a-b gap 3 joins; blank separates; c-d gap 3 joins; d-e gap 3.1 splits.
    EXPECT_THAT(words, ElementsAre("axb", "cd", "e", "y"));
    EXPECT_EQ(page.text, "axb cd e\ny");
    // The word's box covers its lowest glyph: a and b end at 110, but the x that stands lower ends
    // at 112.5.
    EXPECT_EQ(page.words[0].bottom, 112.5);
}

// Where the builder puts the words of `item`, reading along its turn.
std::vector<Word> placed_words(const TextItem& item) {
    // The full length is needed only for text turned by 270, which starts at the bottom of its box
    // and is therefore measured back from the far end.
    const double length = builder::text_width(item.text, item.size, item.font);
    std::vector<Word> placed;
    double start = 0;
    for (const std::string& piece : text::split(item.text, " ")) {
        const double end = start + builder::text_width(piece, item.size, item.font);
        switch (item.turn) {
            case 90:
                // Text turned by 90 runs down the page, so the distance along the text is added to
                // the top, and the font size becomes the width of the box.
                placed.push_back({piece, item.x0, item.x0 + item.size, item.top + start, item.top + end});
                break;
            // Text turned by 270 runs upwards. With a length of 60 and a first word from 0 to 25,
            // that word lies between top + 35 and top + 60, below the words that follow it.
            case 270:
                placed.push_back({piece, item.x0, item.x0 + item.size, item.top + length - end,
                                  item.top + length - start});
                break;
            default:
                placed.push_back({piece, item.x0 + start, item.x0 + end, item.top, item.top + item.size});
        }
        // The blank is measured together with the word, so the next word starts after it although
        // split has removed it.
        start += builder::text_width(piece + " ", item.size, item.font);
    }
    return placed;
}

// Round trip: words come back where the builder put them, upright or
// turned, on pages of every rotation.
TEST(PdfTextDocument, WordsComeBackWhereTheBuilderPutThem) {
    TempDir dir;
    DocumentSpec spec;
    // The same texts go on pages of all four rotations, and placed_words does not look at the
    // rotation: positions are meant as seen on the turned page.
    for (int rotation : {0, 90, 180, 270}) {
        PageSpec page;
        page.rotation = rotation;
        page.texts = {{"Prior Year", 72, 100, 10},
                      {"W-2 ABC Corp", 300.25, 512.5, 8},
                      {"Times text", 400, 40, 12, Font::times},
                      {"Side Note", 560, 200, 9, Font::helvetica, 90},
                      {"Rising Words", 30, 300, 11, Font::times, 270}};
        spec.pages.push_back(page);
    }
    PageSpec landscape{792, 612, 0, {{"S_INC.LD", 700, 20, 9}}};
    spec.pages.push_back(landscape);
    builder::write_pdf(spec, dir / "round.pdf");

    PdfTextDocument pdf(dir / "round.pdf");
    ASSERT_EQ(pdf.page_count(), 5);
    // Upright and turned words are not read in the order of the spec, so both lists are sorted by
    // text before they are compared. That pairs them correctly only while no word occurs twice on
    // a page.
    auto by_text = [](const Word& a, const Word& b) { return a.text < b.text; };
    for (int i = 0; i < 5; ++i) {
        const PageText page = pdf.page(i);
        const PageSpec& expected = spec.pages[static_cast<std::size_t>(i)];
        const bool turned = expected.rotation == 90 || expected.rotation == 270;
        EXPECT_EQ(page.rotation, expected.rotation);
        // A quarter turn swaps the sides, so the width as read is the height given in the spec.
        EXPECT_NEAR(page.width, turned ? expected.height : expected.width, 1e-9);
        std::vector<Word> placed;
        for (const TextItem& item : expected.texts) {
            const std::vector<Word> words = placed_words(item);
            placed.insert(placed.end(), words.begin(), words.end());
        }
        std::vector<Word> got = page.words;
        std::sort(placed.begin(), placed.end(), by_text);
        std::sort(got.begin(), got.end(), by_text);
        ASSERT_EQ(got.size(), placed.size()) << "page " << i;
        for (std::size_t w = 0; w < placed.size(); ++w) {
            EXPECT_EQ(got[w].text, placed[w].text);
            EXPECT_NEAR(got[w].x0, placed[w].x0, 0.05) << got[w].text << " on page " << i;
            EXPECT_NEAR(got[w].x1, placed[w].x1, 0.05) << got[w].text << " on page " << i;
            EXPECT_NEAR(got[w].top, placed[w].top, 0.05) << got[w].text << " on page " << i;
            EXPECT_NEAR(got[w].bottom, placed[w].bottom, 0.05) << got[w].text << " on page " << i;
        }
        // The fifth page holds a single text and is left out. On the others "Times text" at 40
        // comes before "Prior Year" at 100, although the spec lists it third.
        if (i < 4) {
            // Upright lines from the top, then the turned text in its reading order.
            EXPECT_EQ(page.text, "Times text\nPrior Year\nW-2 ABC Corp\nSide Note\nRising Words")
                << "page " << i;
        }
    }
}

// Glyph boxes take the descent each font declares (the standard metrics
// for a standard name), and ligature glyphs read as their letters, whatever
// kind of font dictionary prints them.
TEST(PdfTextDocument, BoxesFollowEachFontsDeclaredDescentAndLigaturesReadAsLetters) {
    struct Case {
        Font font;
        std::string text;
        std::string letters;  // the words' texts as the extractor gives them
    };
    const std::vector<Case> cases{
        {Font::helvetica, "Prior Year", "Prior Year"},
        {Font::courier, "Wages 2024", "Wages 2024"},
        {Font::arial_truetype, "ABC Corp", "ABC Corp"},
        {Font::helvetica_truetype, "Standard Name", "Standard Name"},
        {Font::zero_descent, "Zero Descent", "Zero Descent"},
        {Font::positive_descent, "Sign Flipped", "Sign Flipped"},
        {Font::tahoma_type0, "Identity H", "Identity H"},
        {Font::ligature_names, "\uFB01led \uFB02at", "filed flat"},
        {Font::ligature_code_points, "o\uFB03ce \uFB00 ba\uFB04e", "office ff baffle"},
        {Font::ligature_letters, "\uFB01nal sta\uFB00", "final staff"},
        {Font::arial_name, "Page 3 of 12", "Page 3 of 12"},
        {Font::courier_new_name, "Account 5678", "Account 5678"},
        {Font::times_new_roman_name, "Prior Year", "Prior Year"},
    };
    for (int rotation : {0, 90}) {
        DocumentSpec spec;
        PageSpec page;
        page.rotation = rotation;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // The rows are 45 apart with text 11 high, from 40 down to 580 for the thirteenth, so
            // no two cases share a line. Reading order then equals the order of the cases, and the
            // lists are compared below without sorting.
            page.texts.push_back({cases[i].text, 72, 40 + 45.0 * static_cast<double>(i), 11, cases[i].font});
        }
        spec.pages.push_back(page);
        TempDir dir;
        builder::write_pdf(spec, dir / "fonts.pdf");
        const PageText got = PdfTextDocument(dir / "fonts.pdf").page(0);

        std::vector<Word> placed;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // Boxes are measured from the text as drawn, with the ligature as one glyph; only
            // afterwards are the letters put in as the expected text. Measuring the letters
            // instead could give other widths.
            std::vector<Word> words = placed_words(page.texts[i]);
            const std::vector<std::string> letters = text::split(cases[i].letters, " ");
            ASSERT_EQ(words.size(), letters.size());
            for (std::size_t w = 0; w < words.size(); ++w) {
                words[w].text = letters[w];
            }
            placed.insert(placed.end(), words.begin(), words.end());
        }
        ASSERT_EQ(got.words.size(), placed.size()) << "rotation " << rotation << ": " << got.text;
        for (std::size_t w = 0; w < placed.size(); ++w) {
            EXPECT_EQ(got.words[w].text, placed[w].text);
            EXPECT_NEAR(got.words[w].x0, placed[w].x0, 0.05) << placed[w].text << ", rotation " << rotation;
            EXPECT_NEAR(got.words[w].x1, placed[w].x1, 0.05) << placed[w].text << ", rotation " << rotation;
            EXPECT_NEAR(got.words[w].top, placed[w].top, 0.05) << placed[w].text << ", rotation " << rotation;
            EXPECT_NEAR(got.words[w].bottom, placed[w].bottom, 0.05) << placed[w].text << ", rotation " << rotation;
        }
    }
}

TEST(PdfTextDocument, FormValuesStayOutOfThePageText) {
    TempDir dir;
    DocumentSpec spec;
    spec.pages.push_back({612, 792, 0, {{"S_TPINFO.LD", 500, 30}}});
    // The value has a place on the page, so a reader that took in the field's appearance would
    // return it along with the page's own text.
    spec.fields.push_back({.name = "S_TPINFO.Name", .value = "Secret Value", .x0 = 100, .top = 200});
    builder::write_pdf(spec, dir / "form.pdf");
    const PageText page = PdfTextDocument(dir / "form.pdf").page(0);
    EXPECT_EQ(page.text, "S_TPINFO.LD");
}

TEST(PdfTextDocument, EmptyPageAndIdenticalBytes) {
    DocumentSpec spec;
    spec.pages.push_back({});
    spec.pages[0].texts.push_back({"x", 10, 10});
    // Building the same spec twice has to give the same bytes, which rules out a time or a random
    // id in the output.
    EXPECT_EQ(builder::pdf_bytes(spec), builder::pdf_bytes(spec));
    // Compression is turned off so that the drawing operator can be found as plain text in the
    // bytes.
    spec.compress = false;
    EXPECT_THAT(builder::pdf_bytes(spec), HasSubstr("(x) Tj"));

    TempDir dir;
    builder::write_pdf({{PageSpec{}}, {}, true}, dir / "blank.pdf");
    const PageText page = PdfTextDocument(dir / "blank.pdf").page(0);
    EXPECT_EQ(page.text, "");
    EXPECT_TRUE(page.words.empty());
}

TEST(PdfTextDocument, BadFilesGiveClearErrors) {
    TempDir dir;
    DocumentSpec spec;
    spec.pages.push_back({612, 792, 0, {{"Hello", 72, 72}}});
    const std::string good = builder::pdf_bytes(spec);
    testing::write_file(dir / "text.pdf", "This is not a PDF\n");
    testing::write_file(dir / "empty.pdf", "");
    // The first third of a good file still begins like a PDF but lacks the cross-reference data,
    // which PDF keeps near the end.
    testing::write_file(dir / "half.pdf", good.substr(0, good.size() / 3));
    struct Case {
        std::string file;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{{"text.pdf", "text.pdf is not a PDF file"},
                                           {"empty.pdf", "empty.pdf is empty"},
                                           {"missing.pdf", "missing.pdf does not exist"}}) {
        EXPECT_THAT([&] { PdfTextDocument pdf(dir / c.file); },
                    ::testing::ThrowsMessage<PdfError>(HasSubstr(c.message)));
    }
    // A file cut short either fails clearly or is repaired; never a crash.
    try {
        PdfTextDocument pdf(dir / "half.pdf");
        for (int i = 0; i < pdf.page_count(); ++i) {
            // Reads the pages too, since damage may show only when a page's content is needed.
            pdf.page(i);
        }
    } catch (const PdfError& e) {
        EXPECT_THAT(e.what(), HasSubstr("half.pdf"));
    }
}

TEST(FormFields, FormOrderWithParentsAndDecodedValues) {
    TempDir dir;
    DocumentSpec spec;
    spec.pages.push_back({});
    // The dots in the names make a tree, and the parents are fields of their own listed before
    // their children, so these six entries give eight names. A raw value goes in as PDF syntax,
    // which allows a name, a number or a byte string where a text would normally stand.
    spec.fields = {{.name = "S_TPINFO.TP.Name", .value = "Ann Lee"},
                   {.name = "S_TPINFO.TP.City", .default_value = "Z\u00fcrich \u0141\u00f3d\u017a"},
                   {.name = "Other", .raw_value = "/Yes"},
                   {.name = "Count", .raw_value = "42"},
                   // Bytes that are not UTF-8 in a name and in a string marked as UTF-8.
                   {.name = "Latin", .raw_value = "/Ren#E9e"},
                   {.name = "Marked", .raw_value = "<EFBBBF52656EE965>"}};
    builder::write_pdf(spec, dir / "fields.pdf");
    const FormFields fields = FormFields::read(dir / "fields.pdf");
    std::vector<std::string> names;
    for (const auto& f : fields.in_form_order()) {
        names.push_back(f.name);
    }
    EXPECT_THAT(names, ElementsAre("S_TPINFO", "S_TPINFO.TP", "S_TPINFO.TP.Name", "S_TPINFO.TP.City", "Other",
                                   "Count", "Latin", "Marked"));
    // The byte E9 is not valid UTF-8 in this place, yet it has to come out as the accented letter
    // and not be lost, in a name as in a marked string.
    EXPECT_EQ(*fields.find("Latin")->entry("/V"), "Ren\u00e9e");
    EXPECT_EQ(*fields.find("Marked")->entry("/V"), "Ren\u00e9e");
    EXPECT_EQ(*fields.find("S_TPINFO.TP.Name")->entry("/V"), "Ann Lee");
    EXPECT_EQ(*fields.find("S_TPINFO.TP.City")->entry("/DV"), "Z\u00fcrich \u0141\u00f3d\u017a");
    // A default value does not stand in for a value: the entry is absent, and that is told apart
    // from an empty one by the null pointer.
    EXPECT_EQ(fields.find("S_TPINFO.TP.City")->entry("/V"), nullptr);
    EXPECT_EQ(*fields.find("Other")->entry("/V"), "Yes");
    EXPECT_EQ(*fields.find("Count")->entry("/V"), "42");
    // The closing dot leaves out the parent S_TPINFO.TP itself and keeps its two children. The
    // prefix is matched from the start of the full name, so "T" below finds nothing even though a
    // part of the name begins with it.
    EXPECT_EQ(fields.with_prefix("S_TPINFO.TP.").size(), 2u);
    EXPECT_TRUE(fields.with_prefix("T").empty());
}

TEST(FormFields, NoFormGivesNoFields) {
    TempDir dir;
    builder::write_pdf({{PageSpec{}}, {}, true}, dir / "plain.pdf");
    // A sound PDF without a form gives an empty result, while a file that is no PDF throws, so a
    // caller can tell the two apart.
    EXPECT_TRUE(FormFields::read(dir / "plain.pdf").empty());
    testing::write_file(dir / "text.pdf", "not a pdf at all");
    EXPECT_THAT([&] { FormFields::read(dir / "text.pdf"); },
                ::testing::ThrowsMessage<PdfError>(HasSubstr("text.pdf")));
}

}  // namespace
}  // namespace pellinor
