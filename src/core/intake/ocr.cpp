#include "intake/ocr.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <numbers>

#include "support/installation.h"
#include "support/paths.h"
#include "support/platform.h"

namespace pellinor {

namespace {

const char* const model = "eng";
const char* const orientation_model = "osd";
// Below this mean confidence, or with fewer words, a page may stand turned.
constexpr float poor_confidence = 55;
constexpr std::size_t few_words = 6;
// Skews smaller than this are read as they stand.
constexpr double least_skew = 0.3;

bool holds_model(const std::filesystem::path& folder, const char* name) {
    std::error_code ec;
    return !folder.empty() &&
           std::filesystem::is_regular_file(folder / (std::string(name) + ".traineddata"), ec);
}

// Where a point of a picture turned `q` quarters clockwise (of the turned
// picture's size `w` by `h`) stands in the picture before the turn.
std::pair<double, double> before_turn(double x, double y, int q, double w, double h) {
    switch (q) {
        case 1:
            return {y, w - x};
        case 2:
            return {w - x, h - y};
        case 3:
            return {h - y, x};
        default:
            return {x, y};
    }
}

// Where a point of a picture rotated `degrees` clockwise about its middle
// stands in the picture before the rotation.
std::pair<double, double> before_rotation(double x, double y, double degrees, double w, double h) {
    const double a = -degrees * std::numbers::pi / 180.0;
    const double cx = w / 2;
    const double cy = h / 2;
    return {cx + (x - cx) * std::cos(a) - (y - cy) * std::sin(a), cy + (x - cx) * std::sin(a) + (y - cy) * std::cos(a)};
}

// The hull of a box's corners carried back by `back`.
template <typename Back>
BBox carried_back(const BBox& box, Back back) {
    BBox out{1e18, 1e18, -1e18, -1e18};
    for (const auto& [x, y] : {std::pair{box.x0, box.top}, {box.x1, box.top}, {box.x0, box.bottom}, {box.x1, box.bottom}}) {
        const auto [bx, by] = back(x, y);
        out.x0 = std::min(out.x0, bx);
        out.x1 = std::max(out.x1, bx);
        out.top = std::min(out.top, by);
        out.bottom = std::max(out.bottom, by);
    }
    return out;
}

}  // namespace

BBox PictureTurn::in_picture(const BBox& upright) const {
    const double tw = quarter_turns % 2 == 1 ? height : width;
    const double th = quarter_turns % 2 == 1 ? width : height;
    return carried_back(upright, [&](double x, double y) {
        const auto [ux, uy] = before_turn(x, y, quarter_turns, tw, th);
        return skew != 0 ? before_rotation(ux, uy, -skew, width, height) : std::pair{ux, uy};
    });
}

std::filesystem::path trained_data_folder() {
    std::vector<std::filesystem::path> folders;
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix != nullptr && *prefix != '\0') {
        folders.emplace_back(path_of(prefix));
    }
    folders.push_back(resource_path("tessdata"));
    for (const auto& f : system_trained_data_folders()) {
        folders.push_back(f);
    }
    for (const auto& folder : folders) {
        if (holds_model(folder, model)) {
            return folder;
        }
    }
    return {};
}

struct OcrEngine::Impl {
    std::filesystem::path data;
    tesseract::TessBaseAPI reader;
    std::unique_ptr<tesseract::TessBaseAPI> orientation;  // made when a page first needs it
    bool orientation_tried = false;

    void quiet(tesseract::TessBaseAPI& api) {
        api.SetVariable("debug_file", null_device().c_str());
    }

    // The page's words as the engine reads them, boxes in its pixels.
    OcrPage recognise(const Raster& page, double dpi) {
        reader.SetImage(page.pixels.data(), page.width, page.height, page.channels, page.width * page.channels);
        reader.SetSourceResolution(static_cast<int>(std::lround(dpi)));
        OcrPage out;
        if (reader.Recognize(nullptr) != 0) {
            return out;
        }
        std::unique_ptr<tesseract::ResultIterator> it(reader.GetIterator());
        if (it) {
            do {
                const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
                int left = 0;
                int top = 0;
                int right = 0;
                int bottom = 0;
                if (text == nullptr || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
                    continue;
                }
                OcrWord word{text.get(), {double(left), double(top), double(right), double(bottom)},
                             it->Confidence(tesseract::RIL_WORD)};
                if (!word.text.empty()) {
                    out.words.push_back(std::move(word));
                }
            } while (it->Next(tesseract::RIL_WORD));
        }
        out.confidence = static_cast<float>(reader.MeanTextConf());
        reader.Clear();
        return out;
    }

    // Quarter turns clockwise that stand the page upright, as the
    // orientation model sees it; 0 when it cannot tell or is not installed.
    int upright_turns(const Raster& page, double dpi) {
        if (!orientation_tried) {
            orientation_tried = true;
            if (holds_model(data, orientation_model)) {
                auto api = std::make_unique<tesseract::TessBaseAPI>();
                quiet(*api);
                if (api->Init(native_text(data).c_str(), orientation_model, tesseract::OEM_TESSERACT_ONLY) == 0) {
                    api->SetPageSegMode(tesseract::PSM_OSD_ONLY);
                    orientation = std::move(api);
                }
            }
        }
        if (!orientation) {
            return 0;
        }
        orientation->SetImage(page.pixels.data(), page.width, page.height, page.channels, page.width * page.channels);
        orientation->SetSourceResolution(static_cast<int>(std::lround(dpi)));
        int degrees = 0;
        float confidence = 0;
        const char* script = nullptr;
        float script_confidence = 0;
        const bool found = orientation->DetectOrientationScript(&degrees, &confidence, &script, &script_confidence);
        orientation->Clear();
        // The engine gives how far the page stands turned clockwise.
        return found && confidence > 1.5f ? ((360 - degrees) / 90) % 4 : 0;
    }
};

OcrEngine::OcrEngine() : impl_(std::make_unique<Impl>()) {
    impl_->data = trained_data_folder();
    if (impl_->data.empty()) {
        throw OcrUnavailable(
            "the OCR engine's English model (eng.traineddata) is not installed: install the package "
            "tesseract-ocr-eng, or set TESSDATA_PREFIX to the folder that holds it");
    }
    impl_->quiet(impl_->reader);
    if (impl_->reader.Init(native_text(impl_->data).c_str(), model, tesseract::OEM_LSTM_ONLY) != 0) {
        throw OcrUnavailable("the OCR engine cannot load its English model from " + path_text(impl_->data) +
                             ": install the package tesseract-ocr-eng again");
    }
    impl_->reader.SetPageSegMode(tesseract::PSM_AUTO);
}

OcrEngine::~OcrEngine() = default;

namespace {

// The engines not lent now. Never destroyed: the engines outlive every
// thread that may still hold a lease when the program ends.
std::mutex idle_mutex;
auto* const idle_engines = new std::vector<std::unique_ptr<OcrEngine>>;

}  // namespace

OcrLease::OcrLease() {
    one_openmp_thread_here();
    {
        std::lock_guard lock(idle_mutex);
        if (!idle_engines->empty()) {
            engine_ = std::move(idle_engines->back());
            idle_engines->pop_back();
            return;
        }
    }
    engine_ = std::make_unique<OcrEngine>();
}

OcrLease::~OcrLease() {
    std::lock_guard lock(idle_mutex);
    idle_engines->push_back(std::move(engine_));
}

OcrPage OcrEngine::read(const Raster& page, double dpi) {
    const Raster flat = grey(page);
    const double skew = skew_angle(flat);
    const bool straighten = std::abs(skew) >= least_skew;
    const Raster straight = straighten ? rotated(flat, -skew) : flat;
    OcrPage best = impl_->recognise(straight, dpi);
    // The engine reads a page fed sideways as columns of text, with good
    // confidence: its words stand taller than wide.
    std::size_t tall = 0;
    std::size_t long_words = 0;
    for (const OcrWord& w : best.words) {
        if (w.text.size() >= 3) {
            ++long_words;
            tall += w.box.bottom - w.box.top > w.box.x1 - w.box.x0 ? 1 : 0;
        }
    }
    const bool sideways = long_words > 0 && tall * 2 >= long_words;
    int turns = 0;
    if (sideways || best.confidence < poor_confidence || best.words.size() < few_words) {
        std::vector<int> tries{impl_->upright_turns(straight, dpi)};
        if (tries.front() == 0) {
            tries = sideways ? std::vector<int>{1, 3} : std::vector<int>{};
        }
        for (const int t : tries) {
            OcrPage upright = impl_->recognise(turned(straight, t), dpi);
            if (upright.confidence > best.confidence || (sideways && turns == 0)) {
                best = std::move(upright);
                turns = t;
            }
        }
    }
    best.turn = {straighten ? skew : 0, turns, static_cast<double>(straight.width), static_cast<double>(straight.height)};
    return best;
}

}  // namespace pellinor
