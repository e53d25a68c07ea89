// Puts an image file on the X clipboard and keeps owning it until killed, as a
// screenshot tool does, for the window tests' paste.
#include <cstdio>

#include <gtk/gtk.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s image-file\n", argv[0]);
        return 2;
    }
    gtk_init(&argc, &argv);
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(argv[1], &error);
    if (!pixbuf) {
        std::fprintf(stderr, "%s\n", error ? error->message : "cannot load the image");
        return 1;
    }
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_image(clipboard, pixbuf);
    g_object_unref(pixbuf);
    std::printf("ready\n");
    std::fflush(stdout);
    gtk_main();
    return 0;
}
