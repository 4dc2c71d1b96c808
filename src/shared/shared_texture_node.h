#pragma once

#include <QRectF>
#include <QSGNode>

#include <memory>

class QQuickWindow;
class QSGImageNode;
class QSGTexture;

namespace calyra {

// Shows a texture it holds a share of. The texture goes with the last node showing it, which
// happens on the render thread that made it.
class SharedTextureNode final : public QSGNode
{
public:
    explicit SharedTextureNode(QQuickWindow *window);
    ~SharedTextureNode() override;
    Q_DISABLE_COPY_MOVE(SharedTextureNode)

    void show(std::shared_ptr<QSGTexture> texture, const QRectF &rect, bool smooth);
    [[nodiscard]] const std::shared_ptr<QSGTexture> &texture() const { return m_texture; }

private:
    QSGImageNode *m_image;
    std::shared_ptr<QSGTexture> m_texture;
};

} // namespace calyra
