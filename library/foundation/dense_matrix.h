// The library's one dense matrix of run-time size (normal matrices, SVD and
// eigen work, linear-dependence stacks). Stored by columns so that a column is
// a contiguous span, as the numerical routines walk them.
// Indices are 0-based; element m(i, j) is row i, column j.
//   Dense_Matrix<float> a{{1, 2}, {3, 4}};   (row by row)
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

namespace lkrn_dense_matrix {

template <class T> class Dense_Matrix {
    // std::vector<bool> hands out no references; logical matrices hold char.
    static_assert(!std::is_same_v<T, bool>, "use Dense_Matrix<char> for logicals");

public:
    Dense_Matrix() = default;
    Dense_Matrix(std::size_t rows, std::size_t cols, const T &value = T{})
        : rows_(rows), cols_(cols), v_(rows * cols, value) {}
    Dense_Matrix(std::initializer_list<std::initializer_list<T>> by_rows)
        : rows_(by_rows.size()), cols_(by_rows.size() ? by_rows.begin()->size() : 0),
          v_(rows_ * cols_) {
        std::size_t i = 0;
        for (const auto &r : by_rows) {
            std::size_t j = 0;
            for (const auto &x : r) {
                if (j < cols_)
                    (*this)(i, j) = x;
                ++j;
            }
            ++i;
        }
    }

    static Dense_Matrix identity(std::size_t n) {
        Dense_Matrix m(n, n);
        for (std::size_t i = 0; i < n; ++i)
            m(i, i) = T(1);
        return m;
    }

    std::size_t rows() const { return rows_; }
    std::size_t cols() const { return cols_; }
    std::size_t size() const { return v_.size(); }
    bool empty() const { return v_.empty(); }

    T &operator()(std::size_t i, std::size_t j) { return v_[i + j * rows_]; }
    const T &operator()(std::size_t i, std::size_t j) const { return v_[i + j * rows_]; }

    T *data() { return v_.data(); }
    const T *data() const { return v_.data(); }
    std::span<T> col(std::size_t j) { return {v_.data() + j * rows_, rows_}; }
    std::span<const T> col(std::size_t j) const { return {v_.data() + j * rows_, rows_}; }

    void fill(const T &value) { std::fill(v_.begin(), v_.end(), value); }
    // Contents are not kept.
    void assign(std::size_t rows, std::size_t cols, const T &value = T{}) {
        rows_ = rows;
        cols_ = cols;
        v_.assign(rows * cols, value);
    }

    friend bool operator==(const Dense_Matrix &, const Dense_Matrix &) = default;

private:
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::vector<T> v_;
};

} // namespace lkrn_dense_matrix
