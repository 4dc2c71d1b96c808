// Anchors the feature library; the features add their own sources beside it.
