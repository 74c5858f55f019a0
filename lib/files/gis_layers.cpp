// SPDX-License-Identifier: Apache-2.0
#include "gis_layers.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

struct srs_free {
    void operator()(OGRSpatialReferenceH s) const { OSRDestroySpatialReference(s); }
};
using srs_handle = std::unique_ptr<std::remove_pointer_t<OGRSpatialReferenceH>, srs_free>;

struct dataset_close {
    void operator()(GDALDatasetH d) const { GDALClose(d); }
};
using dataset_handle = std::unique_ptr<std::remove_pointer_t<GDALDatasetH>, dataset_close>;

// GDAL's own messages kept off the console; its last one goes into ours.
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

std::string gdal_said()
{
    const std::string m = CPLGetLastErrorMsg();
    return m.empty() ? "" : " (" + m + ")";
}

struct gis_failure {
    std::string message;
};

std::string lower_extension(const std::string& path)
{
    std::string e = fs::path(path).extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

bool is_csv(const std::string& path) { return lower_extension(path) == ".csv"; }

srs_handle reference_system(const std::string& crs)
{
    if (crs.empty()) return nullptr;
    srs_handle s(OSRNewSpatialReference(nullptr));
    if (OSRSetFromUserInput(s.get(), crs.c_str()) != OGRERR_NONE) return nullptr;
    // x is the easting or longitude, y the northing or latitude, whatever
    // order the reference system's definition gives its axes.
    OSRSetAxisMappingStrategy(s.get(), OAMS_TRADITIONAL_GIS_ORDER);
    return s;
}

// The field of a layer, made when the layer does not have it.
void need_field(OGRLayerH layer, const std::string& name, OGRFieldType type)
{
    if (OGR_L_FindFieldIndex(layer, name.c_str(), TRUE) >= 0) return;
    OGRFieldDefnH f = OGR_Fld_Create(name.c_str(), type);
    const OGRErr e = OGR_L_CreateField(layer, f, TRUE);
    OGR_Fld_Destroy(f);
    if (e != OGRERR_NONE)
        throw gis_failure{"the layer " + std::string(OGR_L_GetName(layer)) + " cannot take the field " + name +
                          gdal_said()};
}

// A value of the single-precision model (a depth, a resistivity) as the
// decimal it is written as in the reports and the table, 121.069 rather than
// the 121.069000244141 of the float widened; other values as they are.
double as_written(double v)
{
    const float f = static_cast<float>(v);
    if (static_cast<double>(f) != v || !std::isfinite(f)) return v;
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
    double out = v;
    std::from_chars(buffer, end, out);
    return out;
}

void set_real(OGRFeatureH f, const std::string& name, bool known, double v)
{
    const int i = OGR_F_GetFieldIndex(f, name.c_str());
    if (known) OGR_F_SetFieldDouble(f, i, as_written(v));
    else OGR_F_SetFieldNull(f, i);
}

void set_text(OGRFeatureH f, const std::string& name, const std::string& v)
{
    OGR_F_SetFieldString(f, OGR_F_GetFieldIndex(f, name.c_str()), v.c_str());
}

std::string layer_field(const char* what, std::size_t layer) { return what + std::string("_") + std::to_string(layer); }

std::size_t most_layers(const std::vector<gis_station>& stations)
{
    std::size_t most = 0;
    for (const gis_station& s : stations) most = std::max(most, s.layers.size());
    return most;
}

// The layer called name of d: the one there (in the same crs), or a new one.
OGRLayerH point_layer(GDALDatasetH d, const char* name, OGRSpatialReferenceH srs, bool csv)
{
    if (OGRLayerH there = GDALDatasetGetLayerByName(d, name); there) {
        if (csv) return there;
        OGRSpatialReferenceH has = OGR_L_GetSpatialRef(there);
        const bool same = (!has && !srs) || (has && srs && OSRIsSame(has, srs));
        if (!same)
            throw gis_failure{std::string("its layer ") + name +
                              " is in another coordinate reference system than this profile's"};
        return there;
    }
    const char* const csv_options[] = {"GEOMETRY=AS_WKT", nullptr};
    OGRLayerH l = GDALDatasetCreateLayer(d, name, srs, wkbPoint, csv ? const_cast<char**>(csv_options) : nullptr);
    if (!l) throw gis_failure{std::string("the layer ") + name + " cannot be made" + gdal_said()};
    return l;
}

void add_point(OGRLayerH layer, OGRFeatureH f, double x, double y)
{
    OGRGeometryH g = OGR_G_CreateGeometry(wkbPoint);
    OGR_G_SetPoint_2D(g, 0, x, y);
    OGR_F_SetGeometryDirectly(f, g);
    if (OGR_L_CreateFeature(layer, f) != OGRERR_NONE)
        throw gis_failure{"a feature of " + std::string(OGR_L_GetName(layer)) + " cannot be written" + gdal_said()};
}

struct feature_free {
    void operator()(OGRFeatureH f) const { OGR_F_Destroy(f); }
};
using feature_handle = std::unique_ptr<std::remove_pointer_t<OGRFeatureH>, feature_free>;

void write_stations(OGRLayerH layer, const std::vector<gis_station>& stations, const std::string& crs, bool csv)
{
    need_field(layer, "profile", OFTString);
    need_field(layer, "station", OFTString);
    need_field(layer, "position", OFTReal);
    need_field(layer, "elevation", OFTReal);
    need_field(layer, "rms", OFTReal);
    need_field(layer, "weighted_misfit", OFTReal);
    need_field(layer, "layers", OFTInteger);
    for (std::size_t k = 1; k <= most_layers(stations); ++k)
        for (const char* what : {"top", "bottom", "resistivity", "resistivity_low", "resistivity_high",
                                 "bottom_low", "bottom_high"})
            need_field(layer, layer_field(what, k), OFTReal);
    if (csv) need_field(layer, "crs", OFTString);
    for (const gis_station& s : stations) {
        feature_handle f(OGR_F_Create(OGR_L_GetLayerDefn(layer)));
        set_text(f.get(), "profile", s.profile);
        set_text(f.get(), "station", s.name);
        set_real(f.get(), "position", true, s.position);
        set_real(f.get(), "elevation", s.has_elevation, s.elevation);
        set_real(f.get(), "rms", true, s.rms);
        set_real(f.get(), "weighted_misfit", s.has_weighted_misfit, s.weighted_misfit);
        OGR_F_SetFieldInteger(f.get(), OGR_F_GetFieldIndex(f.get(), "layers"), static_cast<int>(s.layers.size()));
        for (std::size_t k = 1; k <= s.layers.size(); ++k) {
            const table_layer& l = s.layers[k - 1];
            const bool half_space = k == s.layers.size();
            set_real(f.get(), layer_field("top", k), true, l.top);
            set_real(f.get(), layer_field("bottom", k), !half_space, l.bottom);
            set_real(f.get(), layer_field("resistivity", k), true, l.resistivity);
            set_real(f.get(), layer_field("resistivity_low", k), l.has_range, l.resistivity_low);
            set_real(f.get(), layer_field("resistivity_high", k), l.has_range, l.resistivity_high);
            set_real(f.get(), layer_field("bottom_low", k), l.has_range && !half_space, l.bottom_low);
            set_real(f.get(), layer_field("bottom_high", k), l.has_range && !half_space, l.bottom_high);
        }
        if (csv) set_text(f.get(), "crs", crs);
        add_point(layer, f.get(), s.x, s.y);
    }
}

void write_interfaces(OGRLayerH layer, const std::vector<gis_station>& stations, const std::string& crs, bool csv)
{
    need_field(layer, "profile", OFTString);
    need_field(layer, "station", OFTString);
    need_field(layer, "position", OFTReal);
    need_field(layer, "interface", OFTInteger);
    need_field(layer, "depth", OFTReal);
    need_field(layer, "depth_low", OFTReal);
    need_field(layer, "depth_high", OFTReal);
    need_field(layer, "elevation", OFTReal);
    need_field(layer, "resistivity_above", OFTReal);
    need_field(layer, "resistivity_below", OFTReal);
    if (csv) need_field(layer, "crs", OFTString);
    for (const gis_station& s : stations)
        for (std::size_t k = 1; k < s.layers.size(); ++k) {
            const table_layer& above = s.layers[k - 1];
            feature_handle f(OGR_F_Create(OGR_L_GetLayerDefn(layer)));
            set_text(f.get(), "profile", s.profile);
            set_text(f.get(), "station", s.name);
            set_real(f.get(), "position", true, s.position);
            OGR_F_SetFieldInteger(f.get(), OGR_F_GetFieldIndex(f.get(), "interface"), static_cast<int>(k));
            set_real(f.get(), "depth", true, above.bottom);
            set_real(f.get(), "depth_low", above.has_range, above.bottom_low);
            set_real(f.get(), "depth_high", above.has_range, above.bottom_high);
            set_real(f.get(), "elevation", s.has_elevation, s.elevation - as_written(above.bottom));
            set_real(f.get(), "resistivity_above", true, above.resistivity);
            set_real(f.get(), "resistivity_below", true, s.layers[k].resistivity);
            if (csv) set_text(f.get(), "crs", crs);
            add_point(layer, f.get(), s.x, s.y);
        }
}

// A temporary file beside target, with its extension, which the driver goes by.
std::string temporary_beside(const std::string& target)
{
    const fs::path t(target);
    return (t.parent_path() / ("." + t.stem().string() + ".tmp" + std::to_string(getpid()) + t.extension().string()))
        .string();
}

// The dataset to write into at temp: a copy of target to append to, or a new one.
dataset_handle open_for_writing(const std::string& target, const std::string& temp, bool append, bool csv)
{
    const char* driver = csv ? "CSV" : "GPKG";
    std::error_code ec;
    fs::remove(temp, ec);
    if (append && fs::exists(target, ec)) {
        fs::copy_file(target, temp, ec);
        if (ec) throw gis_failure{"it cannot be copied to append to: " + ec.message()};
        const char* const drivers[] = {driver, nullptr};
        dataset_handle d(GDALOpenEx(temp.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers, nullptr, nullptr));
        if (!d) throw gis_failure{std::string("it is not a ") + (csv ? "CSV file" : "GeoPackage") + gdal_said()};
        return d;
    }
    GDALDriverH dr = GDALGetDriverByName(driver);
    dataset_handle d(dr ? GDALCreate(dr, temp.c_str(), 0, 0, 0, GDT_Unknown, nullptr) : nullptr);
    if (!d) throw gis_failure{"it cannot be made" + gdal_said()};
    return d;
}

// One file written: the layer or layers of it, into a temporary file.
struct pending_gis {
    std::string target, temp;
};

void remove_pending(const std::vector<pending_gis>& files)
{
    std::error_code ec;
    for (const pending_gis& p : files) fs::remove(p.temp, ec);
}

}  // namespace

std::string crs_problem(const std::string& crs)
{
    const quiet_errors quiet;
    if (crs.empty()) return "no coordinate reference system is named";
    if (!reference_system(crs)) return "not a coordinate reference system GDAL knows (such as EPSG:32633)";
    return "";
}

std::string gis_name_problem(const std::string& path)
{
    const std::string e = lower_extension(path);
    if (e == ".gpkg" || e == ".csv") return "";
    return "the GIS file's name should end in .gpkg (a GeoPackage) or .csv (CSV with WKT points)";
}

std::vector<std::string> gis_files(const std::string& path)
{
    if (!is_csv(path)) return {path};
    const fs::path p(path);
    return {path, (p.parent_path() / (p.stem().string() + "_interfaces" + p.extension().string())).string()};
}

bool gis_write(const std::vector<gis_station>& stations, const std::string& crs, const std::string& path,
               bool append, std::string& problem)
{
    GDALAllRegister();
    const quiet_errors quiet;
    const bool csv = is_csv(path);
    const std::vector<std::string> files = gis_files(path);
    std::vector<pending_gis> pending;
    std::string current = path;
    try {
        srs_handle srs = reference_system(crs);
        if (!crs.empty() && !srs) throw gis_failure{"the coordinate reference system " + crs + " is not known"};
        for (std::size_t i = 0; i < files.size(); ++i) {
            current = files[i];
            pending.push_back({files[i], temporary_beside(files[i])});
            dataset_handle d = open_for_writing(files[i], pending.back().temp, append, csv);
            GDALDatasetStartTransaction(d.get(), FALSE);
            const bool both = !csv;  // a GeoPackage holds both layers
            if (both || i == 0) write_stations(point_layer(d.get(), "stations", srs.get(), csv), stations, crs, csv);
            if (both || i == 1)
                write_interfaces(point_layer(d.get(), "interfaces", srs.get(), csv), stations, crs, csv);
            if (GDALDatasetCommitTransaction(d.get()) != OGRERR_NONE && !csv)
                throw gis_failure{"its layers cannot be written" + gdal_said()};
            d.reset();
            if (CPLGetLastErrorType() >= CE_Failure) throw gis_failure{"it was not written" + gdal_said()};
        }
        for (const pending_gis& p : pending) {
            current = p.target;
            std::error_code ec;
            fs::rename(p.temp, p.target, ec);
            if (ec) throw gis_failure{"it cannot replace the file there: " + ec.message()};
        }
    } catch (const gis_failure& f) {
        remove_pending(pending);
        problem = "the GIS file " + current + " was not written: " + f.message;
        return false;
    }
    return true;
}
