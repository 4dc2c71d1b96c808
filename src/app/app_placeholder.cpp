// Keeps the app library non-empty until the window code lands.
