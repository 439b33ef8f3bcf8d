// The binary cell record: fifteen items, 297 bytes, little-endian, matrices
// by columns; cell_aux and ang_aux are not stored.
#include "library/crystal/crystal_metrics.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "library/runtime/stream_io.h"

namespace lkrn_crystal_metrics {

namespace {

// Items of the binary cell record, in order: six triples, six matrices, the
// two volumes and the frame letter.
constexpr int cell_item_count = 15;
// 6 * 12 + 6 * 36 + 2 * 4 + 1 = 297. It must match the sum of cell_item_size over all items,
// because the writer advances through a buffer of just this size.
constexpr std::size_t cell_record_size = 297;

// Shifting the bit pattern puts the lowest byte first on any host: 1.0f, 0x3F800000, is stored as
// 00 00 80 3F.
void put_float(float x, unsigned char *b) {
    const auto u = std::bit_cast<std::uint32_t>(x);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(u >> (8 * i));
}

float get_float(const unsigned char *b) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= std::uint32_t(b[i]) << (8 * i);
    return std::bit_cast<float>(u);
}

// The vector of items 0-5 and the matrix of items 6-11.
template <class C> auto vec_item(C &c, int k) {
    // The pointer type follows the constness of c, so encoder and decoder share one table and
    // cannot disagree on the order. The order is the file layout; k must be 0 to 5 here and 6 to
    // 11 in mat_item.
    decltype(&c.cell) v[] = {&c.cell, &c.ang, &c.cell_std, &c.ang_std, &c.rcell, &c.rang};
    return v[k];
}
template <class C> auto mat_item(C &c, int k) {
    decltype(&c.GD) m[] = {&c.GD, &c.GR, &c.Cr_Orth_cel, &c.Orth_Cr_cel, &c.BL_M, &c.BL_Minv};
    return m[k - 6];
}

std::size_t cell_item_size(int k) {
    if (k < 6)
        return 12;
    if (k < 12)
        return 36;
    return k < 14 ? 4 : 1;
}

void encode_cell_item(const Cell_Type &c, int k, unsigned char *b) {
    if (k < 6) {
        for (int i = 0; i < 3; ++i)
            put_float((*vec_item(c, k))[i], b + 4 * i);
    } else if (k < 12) {
        const Mat3 &m = *mat_item(c, k);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                put_float(m(i, j), b + 4 * (3 * j + i));
    } else if (k == 12) {
        put_float(c.CellVol, b);
    } else if (k == 13) {
        put_float(c.RCellVol, b);
    } else {
        b[0] = static_cast<unsigned char>(c.CartType);
    }
}

void decode_cell_item(Cell_Type &c, int k, const unsigned char *b) {
    if (k < 6) {
        Vec3 &v = *vec_item(c, k);
        for (int i = 0; i < 3; ++i)
            v[i] = get_float(b + 4 * i);
    } else if (k < 12) {
        Mat3 &m = *mat_item(c, k);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                m(i, j) = get_float(b + 4 * (3 * j + i));
    } else if (k == 12) {
        c.CellVol = get_float(b);
    } else if (k == 13) {
        c.RCellVol = get_float(b);
    } else {
        c.CartType = static_cast<char>(b[0]);
    }
}

} // namespace

// The record is assembled in memory and handed over in one call.
void write_bin_crystal_cell(const Cell_Type &Celda, int Ipr) {
    std::string rec(cell_record_size, '\0');
    auto *b = reinterpret_cast<unsigned char *>(rec.data());
    for (int k = 0; k < cell_item_count; ++k) {
        encode_cell_item(Celda, k, b);
        b += cell_item_size(k);
    }
    lkrn_runtime::stream_write(Ipr, std::string_view(rec));
}

// Items are decoded as they arrive, so after a failed read Celda holds a mix of new leading items
// and old values; use it only when ok is true. Derived fields are taken from the record, not
// recomputed, and ERR_Crys is not touched.
void read_bin_crystal_cell(Cell_Type &Celda, int Ipr, bool &ok) {
    ok = true;
    std::string item;
    for (int k = 0; k < cell_item_count; ++k) {
        item.assign(cell_item_size(k), '\0');
        if (lkrn_runtime::stream_read(Ipr, item) != 0) {
            ok = false;
            return;
        }
        decode_cell_item(Celda, k, reinterpret_cast<const unsigned char *>(item.data()));
    }
}

} // namespace lkrn_crystal_metrics
