#include "shared/shared_texture_node.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace calyra {

SharedTextureNode::SharedTextureNode(QQuickWindow *window)
    : m_image(window->createImageNode())
{
    m_image->setOwnsTexture(false);
    appendChildNode(m_image);
}

SharedTextureNode::~SharedTextureNode()
{
    // The image node still points at the texture: it goes first.
    delete m_image;
}

void SharedTextureNode::show(std::shared_ptr<QSGTexture> texture, const QRectF &rect, bool smooth)
{
    if (texture != m_texture)
        m_image->setTexture(texture.get());
    m_image->setRect(rect);
    m_image->setFiltering(smooth ? QSGTexture::Linear : QSGTexture::Nearest);
    m_texture = std::move(texture); // releases the old one after the image node let go of it
}

} // namespace calyra
