// SPDX-License-Identifier: Apache-2.0
#include "workbook_read.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "file_error.h"
#include "number_scan.h"

namespace {

std::string lower_extension(const std::string& name)
{
    std::string e = std::filesystem::path(name).extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

struct dataset_closer {
    void operator()(void* d) const { GDALClose(d); }
};
using dataset = std::unique_ptr<void, dataset_closer>;

struct feature_closer {
    void operator()(OGRFeatureH f) const { OGR_F_Destroy(f); }
};
using feature = std::unique_ptr<std::remove_pointer_t<OGRFeatureH>, feature_closer>;

// Every row a feature and every cell text: no row is taken as the field
// names, no column is given a type, so that the header, titles above it and
// readings read alike. The drivers take these as settings of the thread
// (the XLS driver has no open options), kept while the workbook is read.
struct text_rows_settings {
    std::string prefix;
    explicit text_rows_settings(const std::string& driver) : prefix("OGR_" + driver + "_")
    {
        CPLSetThreadLocalConfigOption((prefix + "HEADERS").c_str(), "DISABLE");
        CPLSetThreadLocalConfigOption((prefix + "FIELD_TYPES").c_str(), "STRING");
    }
    ~text_rows_settings()
    {
        CPLSetThreadLocalConfigOption((prefix + "HEADERS").c_str(), nullptr);
        CPLSetThreadLocalConfigOption((prefix + "FIELD_TYPES").c_str(), nullptr);
    }
    text_rows_settings(const text_rows_settings&) = delete;
    text_rows_settings& operator=(const text_rows_settings&) = delete;
};

// GDAL's messages kept off the console: the reader says what failed itself.
struct quiet_errors {
    quiet_errors()
    {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~quiet_errors() { CPLPopErrorHandler(); }
    quiet_errors(const quiet_errors&) = delete;
    quiet_errors& operator=(const quiet_errors&) = delete;
};

}  // namespace

bool is_workbook_name(const std::string& name)
{
    const std::string e = lower_extension(name);
    return e == ".xlsx" || e == ".ods" || e == ".xls";
}

std::vector<workbook_sheet> workbook_read(const std::string& path)
{
    GDALAllRegister();
    const std::string e = lower_extension(path);
    const char* driver = e == ".xlsx" ? "XLSX" : e == ".ods" ? "ODS" : "XLS";
    const char* const drivers[] = {driver, nullptr};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw_file_error(path, std::filesystem::exists(path, ec) ? "not a plain file" : "no such file");
    const text_rows_settings settings(driver);
    const quiet_errors quiet;
    dataset ds(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    if (!ds) {
        const std::string why = CPLGetLastErrorMsg();
        throw_file_error(path, std::string("cannot be read as a workbook (") + driver +
                                   (why.empty() ? "" : ": " + why) + ")");
    }
    std::vector<workbook_sheet> out;
    const int layers = GDALDatasetGetLayerCount(ds.get());
    for (int l = 0; l < layers; ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds.get(), l);
        workbook_sheet sheet;
        sheet.name = OGR_L_GetName(layer);
        OGR_L_ResetReading(layer);
        int number = 0;
        for (feature f(OGR_L_GetNextFeature(layer)); f; f.reset(OGR_L_GetNextFeature(layer))) {
            // The drivers number the features by the sheet's rows.
            const GIntBig fid = OGR_F_GetFID(f.get());
            number = fid > number ? static_cast<int>(fid) : number + 1;
            workbook_row row;
            row.number = number;
            const int fields = OGR_F_GetFieldCount(f.get());
            bool any = false;
            for (int i = 0; i < fields; ++i) {
                std::string text = OGR_F_IsFieldSetAndNotNull(f.get(), i) ? OGR_F_GetFieldAsString(f.get(), i) : "";
                text = std::string(trim_blanks(text));
                any = any || !text.empty();
                row.cells.push_back(text);
            }
            while (!row.cells.empty() && row.cells.back().empty()) row.cells.pop_back();
            if (any) sheet.rows.push_back(std::move(row));
        }
        out.push_back(std::move(sheet));
    }
    return out;
}
