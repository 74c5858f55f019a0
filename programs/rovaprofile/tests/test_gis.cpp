// SPDX-License-Identifier: Apache-2.0
// rovaprofile --gis: the GeoPackage opened back with OGR, its layers,
// fields, reference system and points checked against the profile table and
// the profile file; a second profile appended; a profile in another
// reference system refused with the file left as it was; the CSV with WKT;
// the profile file's coordinates read and written.
#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <sstream>

#include "file_error.h"
#include "form_file.h"
#include "options.h"
#include "profile_file.h"
#include "profile_run.h"
#include "profile_table.h"
#include "sounding_write.h"
#include "synthetic.h"
#include "test_files.h"

namespace {

sounding_data data_of(const sounding& s)
{
    sounding_data d;
    d.title = "synthetic";
    d.array_type = array_kind::symmetric;
    for (int i = 1; i <= s.n; ++i) {
        const measurement& m = s.m[static_cast<std::size_t>(i)];
        d.rows.push_back({m.spacing, m.inner, m.observed, 0, 0});
    }
    return d;
}

// A profile of three stations named prefix1..3 with x, y, and crs (the
// second without an elevation); its file's name.
std::string write_profile(const temp_folder& tmp, const std::string& prefix, const std::string& crs, double east)
{
    write_file(tmp.file("form.crd"), form_text(synthetic_settings(3, 3)));
    std::string text = "station\tposition\televation\tdata\tform\tx\ty\tcrs\n";
    for (int i = 0; i < 3; ++i) {
        const std::string name = prefix + std::to_string(i + 1);
        const layer_model truth = synthetic_model({150, 20, 400}, {5, static_cast<float>(12 + 4 * i)});
        const sounding s = synthetic_sounding(3, 12, truth, 0.02, 70u + static_cast<unsigned>(i), 300.0f);
        write_file(tmp.file(name + ".dat"), sounding_text(data_of(s)));
        text += name + "\t" + std::to_string(25 * i) + "\t" + (i == 1 ? "" : std::to_string(100 + i)) + "\t" +
                name + ".dat\tform.crd\t" + std::to_string(east + 20.0 * i) + "\t" +
                std::to_string(4100000.5 + 15.0 * i) + "\t" + crs + "\n";
    }
    const std::string file = tmp.file(prefix + ".txt");
    write_file(file, text);
    return file;
}

int run(const std::string& profile, const std::string& outdir, const std::string& gis, bool append,
        std::string* err = nullptr)
{
    profile_options o;
    o.profile = profile;
    o.outdir = outdir;
    o.no_equivalence = false;
    o.max_iterations = 20;
    o.threads = 2;
    o.quiet = true;
    o.gis = gis;
    o.gis_append = append;
    std::ostringstream out, e;
    const int status = rovaprofile_run(o, out, e);
    if (err) *err = e.str();
    return status;
}

struct dataset_close {
    void operator()(GDALDatasetH d) const { GDALClose(d); }
};
using dataset = std::unique_ptr<std::remove_pointer_t<GDALDatasetH>, dataset_close>;

dataset open_vector(const std::string& path)
{
    GDALAllRegister();
    return dataset(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
}

// The features of a layer, each as its fields by name and its point.
struct read_feature {
    std::map<std::string, std::string> fields;  // "" for null
    double x = 0, y = 0;
};

std::vector<read_feature> features(OGRLayerH layer)
{
    std::vector<read_feature> out;
    OGR_L_ResetReading(layer);
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
        read_feature r;
        for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
            r.fields[OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i))] =
                OGR_F_IsFieldSetAndNotNull(f, i) ? OGR_F_GetFieldAsString(f, i) : "";
        if (OGRGeometryH g = OGR_F_GetGeometryRef(f); g && wkbFlatten(OGR_G_GetGeometryType(g)) == wkbPoint) {
            r.x = OGR_G_GetX(g, 0);
            r.y = OGR_G_GetY(g, 0);
        }
        out.push_back(r);
        OGR_F_Destroy(f);
    }
    return out;
}

double number(const read_feature& f, const std::string& name)
{
    const auto at = f.fields.find(name);
    EXPECT_NE(at, f.fields.end()) << "no field " << name;
    return at == f.fields.end() || at->second.empty() ? NAN : std::stod(at->second);
}

// The layers of a GeoPackage against the profile table and the profile file.
void expect_layers_match(OGRLayerH stations, OGRLayerH interfaces, const profile& p,
                         const std::vector<table_station>& table, std::size_t first)
{
    const std::vector<read_feature> st = features(stations);
    const std::vector<read_feature> in = features(interfaces);
    std::size_t next_interface = 0;
    for (std::size_t k = 0; k < first; ++k) next_interface += 2;  // three layers a station
    for (std::size_t i = 0; i < table.size(); ++i) {
        ASSERT_LT(first + i, st.size());
        const read_feature& f = st[first + i];
        const table_station& t = table[i];
        const profile_station& s = p.stations[i];
        EXPECT_EQ(f.fields.at("station"), t.name);
        EXPECT_EQ(f.fields.at("profile"), p.name);
        EXPECT_DOUBLE_EQ(f.x, s.x) << t.name;
        EXPECT_DOUBLE_EQ(f.y, s.y) << t.name;
        EXPECT_DOUBLE_EQ(number(f, "position"), t.position);
        if (t.has_elevation) EXPECT_DOUBLE_EQ(number(f, "elevation"), t.elevation);
        else EXPECT_EQ(f.fields.at("elevation"), "") << "no elevation is null";
        EXPECT_NEAR(number(f, "rms"), t.rms, 1e-6 * t.rms + 1e-9);
        EXPECT_EQ(number(f, "layers"), static_cast<double>(t.layers.size()));
        if (t.weighted) EXPECT_NEAR(number(f, "weighted_misfit"), t.weighted_misfit, 1e-6 * t.weighted_misfit);
        else EXPECT_EQ(f.fields.at("weighted_misfit"), "") << "an unweighted fit has none";
        for (std::size_t l = 0; l < t.layers.size(); ++l) {
            const std::string k = std::to_string(l + 1);
            const table_layer& tl = t.layers[l];
            EXPECT_NEAR(number(f, "resistivity_" + k), tl.resistivity, 1e-5 * tl.resistivity) << t.name << " " << k;
            EXPECT_NEAR(number(f, "top_" + k), tl.top, 1e-5 * tl.top + 1e-9);
            EXPECT_NEAR(number(f, "resistivity_low_" + k), tl.resistivity_low, 1e-5 * tl.resistivity_low);
            if (l + 1 == t.layers.size()) {
                EXPECT_EQ(f.fields.at("bottom_" + k), "") << "the half-space has no bottom";
                continue;
            }
            EXPECT_NEAR(number(f, "bottom_" + k), tl.bottom, 1e-5 * tl.bottom);
            // The interface at the bottom of layer l: its depth and elevation.
            ASSERT_LT(next_interface, in.size());
            const read_feature& g = in[next_interface++];
            EXPECT_EQ(g.fields.at("station"), t.name);
            EXPECT_EQ(number(g, "interface"), static_cast<double>(l + 1));
            EXPECT_NEAR(number(g, "depth"), tl.bottom, 1e-5 * tl.bottom);
            EXPECT_DOUBLE_EQ(g.x, s.x);
            EXPECT_DOUBLE_EQ(g.y, s.y);
            if (t.has_elevation) EXPECT_NEAR(number(g, "elevation"), t.elevation - tl.bottom, 1e-4);
            else EXPECT_EQ(g.fields.at("elevation"), "");
            EXPECT_NEAR(number(g, "resistivity_below"), t.layers[l + 1].resistivity,
                        1e-5 * t.layers[l + 1].resistivity);
        }
    }
}

int epsg_of(OGRLayerH layer)
{
    OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(layer);
    if (!srs) return 0;
    const char* code = OSRGetAuthorityCode(srs, nullptr);
    return code ? std::atoi(code) : 0;
}

}  // namespace

TEST(rovaprofile_gis, geopackage_layers_against_the_profile_table_and_appended)
{
    temp_folder tmp;
    const std::string gpkg = tmp.file("survey.gpkg");
    const std::string a = write_profile(tmp, "A", "EPSG:32633", 500100.25);
    ASSERT_EQ(run(a, tmp.file("a_out"), gpkg, false), 0);
    {
        dataset d = open_vector(gpkg);
        ASSERT_TRUE(d);
        EXPECT_EQ(GDALDatasetGetLayerCount(d.get()), 2);
        OGRLayerH stations = GDALDatasetGetLayerByName(d.get(), "stations");
        OGRLayerH interfaces = GDALDatasetGetLayerByName(d.get(), "interfaces");
        ASSERT_TRUE(stations && interfaces);
        EXPECT_EQ(epsg_of(stations), 32633);
        EXPECT_EQ(epsg_of(interfaces), 32633);
        EXPECT_EQ(wkbFlatten(OGR_L_GetGeomType(stations)), wkbPoint);
        EXPECT_EQ(OGR_L_GetFeatureCount(stations, TRUE), 3);
        EXPECT_EQ(OGR_L_GetFeatureCount(interfaces, TRUE), 6);
        expect_layers_match(stations, interfaces, read_profile(a), read_profile_table(tmp.file("a_out/profile.tsv")), 0);
    }

    // A second profile appended; the first stays.
    const std::string b = write_profile(tmp, "B", "EPSG:32633", 501000);
    ASSERT_EQ(run(b, tmp.file("b_out"), gpkg, true), 0);
    {
        dataset d = open_vector(gpkg);
        OGRLayerH stations = GDALDatasetGetLayerByName(d.get(), "stations");
        OGRLayerH interfaces = GDALDatasetGetLayerByName(d.get(), "interfaces");
        EXPECT_EQ(OGR_L_GetFeatureCount(stations, TRUE), 6);
        EXPECT_EQ(OGR_L_GetFeatureCount(interfaces, TRUE), 12);
        expect_layers_match(stations, interfaces, read_profile(a), read_profile_table(tmp.file("a_out/profile.tsv")), 0);
        expect_layers_match(stations, interfaces, read_profile(b), read_profile_table(tmp.file("b_out/profile.tsv")), 3);
    }

    // Another reference system is refused, the file kept as it was.
    const std::string before = read_file(gpkg);
    const std::string c = write_profile(tmp, "C", "EPSG:4326", 15);
    std::string err;
    EXPECT_EQ(run(c, tmp.file("c_out"), gpkg, true, &err), 1);
    EXPECT_NE(err.find("rovaprofile: the GIS file " + gpkg + " was not written: its layer stations is in another "
                       "coordinate reference system"),
              std::string::npos)
        << err;
    EXPECT_EQ(read_file(gpkg), before);
    // Without --gis-append the file is replaced.
    ASSERT_EQ(run(b, tmp.file("b_out"), gpkg, false), 0);
    dataset d = open_vector(gpkg);
    EXPECT_EQ(OGR_L_GetFeatureCount(GDALDatasetGetLayerByName(d.get(), "stations"), TRUE), 3);
}

TEST(rovaprofile_gis, csv_with_wkt_and_refusals_before_any_fit)
{
    temp_folder tmp;
    const std::string a = write_profile(tmp, "A", "EPSG:32633", 500100.25);
    ASSERT_EQ(run(a, tmp.file("out"), tmp.file("survey.csv"), false), 0);
    const std::string stations = read_file(tmp.file("survey.csv"));
    EXPECT_EQ(stations.substr(0, stations.find('\n')).substr(0, 35), "WKT,profile,station,position,elevat");
    EXPECT_NE(stations.find("\"POINT (500100.25 4100000.5)\"," + a + ",A1,0,100,"), std::string::npos) << stations;
    const std::string interfaces = read_file(tmp.file("survey_interfaces.csv"));
    EXPECT_NE(interfaces.find("\"POINT (500120.25 4100015.5)\"," + a + ",A2,25,\"1\","), std::string::npos)
        << interfaces;

    // A station without x and y: refused before the output folder is made.
    std::string text = read_file(a);
    const std::size_t row = text.find("A2\t");
    const std::size_t x = text.find("\t500120", row);
    text.replace(x, text.find("\tEPSG", x) - x, "\t\t");
    write_file(tmp.file("noxy.txt"), text);
    std::string err;
    EXPECT_EQ(run(tmp.file("noxy.txt"), tmp.file("never"), tmp.file("never.gpkg"), false, &err), 1);
    EXPECT_NE(err.find("--gis: station A2 (" + tmp.file("noxy.txt") + ", line 3) has no x and y"), std::string::npos)
        << err;
    EXPECT_FALSE(tmp.has("never"));
    EXPECT_FALSE(tmp.has("never.gpkg"));
}

TEST(profile_file, coordinates_read_and_written)
{
    temp_folder tmp;
    std::vector<profile_station> rows(2);
    rows[0] = {"A", 0, false, 0, "a.dat", "", "", 0, true, 500100.125, 4100200.0625};
    rows[1] = {"B", 10, false, 0, "b.dat", "", "", 0, true, 500110, 4100210};
    const std::string text = profile_text(rows, "EPSG:32633");
    EXPECT_EQ(text, "station\tposition\tdata\tx\ty\tcrs\nA\t0\ta.dat\t500100.125\t4100200.0625\tEPSG:32633\n"
                    "B\t10\tb.dat\t500110\t4100210\tEPSG:32633\n");
    write_file(tmp.file("p.tsv"), text);
    const profile p = read_profile(tmp.file("p.tsv"));
    EXPECT_EQ(p.crs, "EPSG:32633");
    EXPECT_EQ(p.stations[0].x, 500100.125);
    EXPECT_EQ(p.stations[0].y, 4100200.0625);
    EXPECT_TRUE(p.stations[1].has_xy);
    const std::pair<const char*, const char*> refusals[] = {
        {"station,position,data,x,y\nA,0,a.dat,1,\n", "line 2: the station A has an x or a y but not both"},
        {"station,position,data,x,y\nA,0,a.dat,east,2\n", "line 2: the x \"east\" is not a number"},
        {"station,position,data,crs\nA,0,a.dat,EPSG:1\nB,5,b.dat,EPSG:2\n", "line 3: the crs EPSG:2 is not the EPSG:1"},
    };
    for (const auto& [csv, message] : refusals) {
        write_file(tmp.file("bad.csv"), csv);
        try {
            read_profile(tmp.file("bad.csv"));
            ADD_FAILURE() << csv;
        } catch (const file_error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}
