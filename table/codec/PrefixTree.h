#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace table {

// Byte strings, each with a number, made once and then only read, for the
// question a codec asks at every position: which of them start this text.
// A tree of the strings' bytes in flat arrays (a node's edges side by side,
// sorted by byte), so a walk costs a compare or two per byte and no hash of
// a substring for each length that might match. The root's edges are a
// table of all 256 bytes, as every walk starts there.
class PrefixTree
{
public:
    using Node = std::uint32_t;
    static constexpr std::uint32_t None = UINT32_MAX;
    static constexpr Node Root = 0;

    PrefixTree();
    // Each string once; an empty string is none.
    explicit PrefixTree(std::vector<std::pair<std::string_view, std::uint32_t>> strings);

    bool empty() const { return m_nodes.size() <= 1; }

    // The node one byte further on from `node`, or None.
    Node next(Node node, unsigned char byte) const
    {
        if (node == Root)
            return m_root[byte];
        const NodeData &data = m_nodes[node];
        if (data.edges > SparseEdges)
            return m_dense[data.firstEdge + byte];
        const unsigned char *bytes = m_edgeBytes.data() + data.firstEdge;
        for (std::uint32_t i = 0; i < data.edges; ++i)
            if (bytes[i] == byte)
                return m_edgeNodes[data.firstEdge + i];
        return None;
    }
    // The number of the string that ends at `node`, or None.
    std::uint32_t value(Node node) const { return m_nodes[node].value; }
    // Whether some longer string goes on from `node`.
    bool goesOn(Node node) const { return m_nodes[node].edges > 0; }

    // The number of the string `s`, or None.
    std::uint32_t find(std::string_view s) const;

    // The longest string that starts `text`: its number and length, or None
    // and 0.
    std::pair<std::uint32_t, std::size_t> longest(std::string_view text) const
    {
        std::pair<std::uint32_t, std::size_t> found{None, 0};
        Node node = Root;
        for (std::size_t i = 0; i < text.size(); ++i) {
            node = next(node, static_cast<unsigned char>(text[i]));
            if (node == None)
                break;
            if (m_nodes[node].value != None)
                found = {m_nodes[node].value, i + 1};
        }
        return found;
    }

private:
    // A node with more edges than this has a table of all 256 bytes (a
    // code page's lead byte has nearly 200 trail bytes), where the others
    // are searched one by one.
    static constexpr std::uint32_t SparseEdges = 12;

    struct NodeData
    {
        std::uint32_t firstEdge = 0;   // into m_edge..., or m_dense when dense
        std::uint32_t edges = 0;
        std::uint32_t value = None;
    };

    std::array<Node, 256> m_root;
    std::vector<NodeData> m_nodes;           // the root first
    std::vector<unsigned char> m_edgeBytes;
    std::vector<Node> m_edgeNodes;
    std::vector<Node> m_dense;               // 256 for each dense node
};

} // namespace table
