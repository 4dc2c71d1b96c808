<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>AddToPlaylistSheet</name>
    <message>
        <location filename="../src/features/library/qml/AddToPlaylistSheet.qml" line="+58"/>
        <source>Nouvelle playlist</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddTracksDialog</name>
    <message>
        <location filename="../src/features/library/qml/AddTracksDialog.qml" line="+19"/>
        <source>Ajouter des titres</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Tous les titres sont déjà dans la playlist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+72"/>
        <source>Annuler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Ajouter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlbumDetailScreen</name>
    <message>
        <location filename="../src/features/catalog/qml/AlbumDetailScreen.qml" line="+23"/>
        <source>Album</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+76"/>
        <source>Lire</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Shuffle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Aucune piste disponible.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlbumPresentation</name>
    <message>
        <location filename="../src/features/catalog/album_presentation.cpp" line="+15"/>
        <source>%1 pistes • %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CalyraApp</name>
    <message>
        <location filename="../src/app/qml/CalyraApp.qml" line="+71"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CastSheet</name>
    <message>
        <location filename="../src/features/cast/qml/CastSheet.qml" line="+160"/>
        <source>Cast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Connecté</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>En cours de lecture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>En pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+101"/>
        <source>Revenir sur cet appareil</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Lancer sur %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Déconnecter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Dernier appareil</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Arrêter la recherche</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recherche en cours...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Rechercher des appareils</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CatalogScreen</name>
    <message>
        <location filename="../src/features/catalog/qml/CatalogScreen.qml" line="+46"/>
        <source>Aucun titre public pour le moment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Aucun album disponible pour le moment.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfirmDeleteDialog</name>
    <message>
        <location filename="../src/features/library/qml/ConfirmDeleteDialog.qml" line="+15"/>
        <source>Supprimer cette playlist ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Cette action est définitive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Annuler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Supprimer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopNavigation</name>
    <message>
        <location filename="../src/shared/qml/DesktopNavigation.qml" line="+103"/>
        <source>Ta musique, partout.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EmptyCatalog</name>
    <message>
        <location filename="../src/features/catalog/qml/EmptyCatalog.qml" line="+37"/>
        <source>Actualiser</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EmptyHome</name>
    <message>
        <location filename="../src/features/home/qml/EmptyHome.qml" line="+16"/>
        <source>Aucune musique publique pour le moment.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ErrorMessage</name>
    <message>
        <location filename="../src/features/catalog/error_message.cpp" line="+32"/>
        <source>Fonctionnalité &quot;%1&quot; à venir.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Erreur serveur : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Authentification requise.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ressource introuvable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Connexion impossible : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Délai dépassé. Vérifiez votre connexion.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ErrorView</name>
    <message>
        <location filename="../src/shared/qml/ErrorView.qml" line="+42"/>
        <source>Réessayer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExplorerHeader</name>
    <message>
        <location filename="../src/features/catalog/qml/ExplorerHeader.qml" line="+18"/>
        <source>Explorer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Artiste, titre ou album</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Titres</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Albums</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FeaturedTrack</name>
    <message>
        <location filename="../src/features/home/qml/FeaturedTrack.qml" line="+112"/>
        <source>Écouter maintenant</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FullPlayerScreen</name>
    <message>
        <location filename="../src/features/player/qml/FullPlayerScreen.qml" line="+61"/>
        <source>Réduire le lecteur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Lecteur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Paroles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cast vers %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Diffuser sur un appareil</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Rien en lecture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Choisis un titre pour commencer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Explorer la musique</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GoogleCastController</name>
    <message>
        <location filename="../src/features/cast/google_cast_controller.cpp" line="+41"/>
        <source>erreur inconnue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Erreur de découverte: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Erreur: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+65"/>
        <source>Connexion impossible à %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+106"/>
        <source>Échec de lecture sur %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeContent</name>
    <message>
        <location filename="../src/features/home/qml/HomeContent.qml" line="+58"/>
        <source>Explorer par envie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Albums à découvrir</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Voir tout</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeError</name>
    <message>
        <location filename="../src/features/home/qml/HomeError.qml" line="+32"/>
        <source>Le catalogue est momentanément indisponible.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Réessayer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeHeader</name>
    <message>
        <location filename="../src/features/home/qml/HomeHeader.qml" line="+23"/>
        <source>Bonjour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Qu’est-ce qu’on écoute aujourd’hui ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Rechercher</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Ouvrir le profil</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibraryFavoritesTab</name>
    <message>
        <location filename="../src/features/library/qml/LibraryFavoritesTab.qml" line="+27"/>
        <source>Aucun favori pour l&apos;instant.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibraryPlaylistsTab</name>
    <message>
        <location filename="../src/features/library/qml/LibraryPlaylistsTab.qml" line="+47"/>
        <source>Aucune playlist pour l&apos;instant.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Créer une playlist</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibraryScreen</name>
    <message>
        <location filename="../src/features/library/qml/LibraryScreen.qml" line="+34"/>
        <source>Bibliothèque</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Favoris</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Playlists</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <location filename="../src/features/auth/qml/LoginScreen.qml" line="+68"/>
        <source>Connexion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Connecte-toi avec ton compte Pellux pour activer les API Calyra.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+48"/>
        <source>En attente du navigateur…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Connexion avec Pellux</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Serveur : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Changer de serveur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>URL du serveur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Retour</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LyricsDialog</name>
    <message>
        <location filename="../src/features/lyrics/qml/LyricsDialog.qml" line="+49"/>
        <source>Fermer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Paroles</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LyricsView</name>
    <message>
        <location filename="../src/features/lyrics/qml/LyricsView.qml" line="+31"/>
        <source>Paroles indisponibles pour ce titre.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MdnsCastBrowser</name>
    <message>
        <location filename="../src/core/cast/mdns_cast_browser.cpp" line="+72"/>
        <source>aucune interface réseau utilisable pour la recherche</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MiniPlayerBar</name>
    <message>
        <location filename="../src/features/player/qml/MiniPlayerBar.qml" line="+77"/>
        <source>Cast → %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Titre précédent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Mettre en pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Lire</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Titre suivant</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NowPlayingPanel</name>
    <message>
        <location filename="../src/features/player/qml/NowPlayingPanel.qml" line="+116"/>
        <source>Diffusion sur %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Désactiver la lecture aléatoire</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Activer la lecture aléatoire</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Titre précédent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Titre suivant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Activer la répétition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Changer le mode de répétition</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PageAppBar</name>
    <message>
        <location filename="../src/shared/qml/PageAppBar.qml" line="+28"/>
        <source>Retour</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlayPauseButton</name>
    <message>
        <location filename="../src/features/player/qml/PlayPauseButton.qml" line="+45"/>
        <source>Mettre en pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Lire</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlaylistDetailScreen</name>
    <message>
        <location filename="../src/features/library/qml/PlaylistDetailScreen.qml" line="+57"/>
        <source>Playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Renommer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Supprimer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+73"/>
        <source>Lire</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Ajouter des titres</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Cette playlist est vide.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlaylistListModel</name>
    <message>
        <location filename="../src/core/models/playlist_list_model.cpp" line="+11"/>
        <source>%1 piste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 pistes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlaylistNameDialog</name>
    <message>
        <location filename="../src/features/library/qml/PlaylistNameDialog.qml" line="+24"/>
        <source>Nouvelle playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Nom de la playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Annuler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Créer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreferenceStore</name>
    <message>
        <location filename="../src/core/settings/preference_store.cpp" line="+166"/>
        <source>Trousseau système indisponible : la connexion ne sera pas mémorisée.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileActionPanel</name>
    <message>
        <location filename="../src/features/settings/qml/ProfileActionPanel.qml" line="+16"/>
        <source>Favoris</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tessel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileHeader</name>
    <message>
        <location filename="../src/features/settings/qml/ProfileHeader.qml" line="+53"/>
        <source>Mon espace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Préférences et bibliothèque Calyra</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../src/core/cast/cast_v2_session.cpp" line="+51"/>
        <source>the device could not play this stream (error %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the device could not play this stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the load was cancelled by another one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the device&apos;s player cannot do that now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the device rejected the request</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the device rejected the request (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>unexpected answer from the device (%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QueueList</name>
    <message>
        <location filename="../src/features/player/qml/QueueList.qml" line="+20"/>
        <source>File vide.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QuickActions</name>
    <message>
        <location filename="../src/features/home/qml/QuickActions.qml" line="+26"/>
        <source>Favoris</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Albums</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recherche</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tessel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecentPanel</name>
    <message>
        <location filename="../src/features/home/qml/RecentPanel.qml" line="+21"/>
        <source>Ajouts récents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Lire %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RenamePlaylistDialog</name>
    <message>
        <location filename="../src/features/library/qml/RenamePlaylistDialog.qml" line="+26"/>
        <source>Renommer la playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Nom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Annuler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Enregistrer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RouteErrorPage</name>
    <message>
        <location filename="../src/shared/qml/RouteErrorPage.qml" line="+27"/>
        <source>Page introuvable : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Accueil</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RoutePage</name>
    <message>
        <location filename="../src/shared/qml/RoutePage.qml" line="+23"/>
        <source>Accueil</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Explorer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Titre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Album</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recherche</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bibliothèque</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Profil</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tessel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lecteur</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SearchScreen</name>
    <message>
        <location filename="../src/features/search/qml/SearchScreen.qml" line="+55"/>
        <source>Rechercher une piste…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Entrez un terme pour rechercher</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Aucun résultat</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <location filename="../src/features/settings/qml/SettingsScreen.qml" line="+26"/>
        <source>Profil</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Apparence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Serveur Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>URL du serveur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Enregistrer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Mises à jour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Vérification…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Vérifier les mises à jour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Compte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Version…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Se déconnecter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Se connecter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShellDestination</name>
    <message>
        <location filename="../src/core/navigation/shell_destinations.cpp" line="+19"/>
        <source>Accueil</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Explorer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lecteur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tessel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Profil</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SidePanel</name>
    <message>
        <location filename="../src/features/player/qml/SidePanel.qml" line="+41"/>
        <source>À suivre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Paroles</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SplashErrorView</name>
    <message>
        <location filename="../src/features/bootstrap/qml/SplashErrorView.qml" line="+36"/>
        <source>Réessayer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SplashScreen</name>
    <message>
        <location filename="../src/features/bootstrap/qml/SplashScreen.qml" line="+84"/>
        <source>Continuer hors ligne</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Se connecter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TesselScreen</name>
    <message>
        <location filename="../src/features/tessel/qml/TesselScreen.qml" line="+15"/>
        <source>Tessel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>En développement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Les sessions d’écoute à plusieurs arriveront bientôt.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ThemeModeSelector</name>
    <message>
        <location filename="../src/features/settings/qml/ThemeModeSelector.qml" line="+20"/>
        <source>Clair</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sombre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrackDetailScreen</name>
    <message>
        <location filename="../src/features/catalog/qml/TrackDetailScreen.qml" line="+23"/>
        <source>Piste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+80"/>
        <source>Lire</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrackListTile</name>
    <message>
        <location filename="../src/shared/qml/TrackListTile.qml" line="+84"/>
        <source>Unknown artist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Retirer de la playlist</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrackMenuHost</name>
    <message>
        <location filename="../src/shared/qml/TrackMenuHost.qml" line="+84"/>
        <source>Lire maintenant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Ajouter à une playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Voir la piste</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateDialogs</name>
    <message>
        <location filename="../src/features/update/qml/UpdateDialogs.qml" line="+39"/>
        <source>Mise à jour disponible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Plus tard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Mettre à jour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Fermer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateDownload</name>
    <message>
        <location filename="../src/core/update/update_download.cpp" line="+64"/>
        <source>Taille du fichier invalide (attendue %1, reçue %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>URL de téléchargement manquante</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Empreinte SHA-256 absente ou invalide.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Réponse de téléchargement vide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Empreinte SHA-256 invalide (attendue %1, obtenue %2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateService</name>
    <message>
        <location filename="../src/core/update/update_answer.cpp" line="+57"/>
        <source>La requête de mise à jour envoyée au Store est invalide.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Calyra est introuvable dans le Store.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Trop de vérifications ont été effectuées. Réessayez plus tard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Impossible de joindre le service de mise à jour.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Réponse de mise à jour incomplète reçue du Store.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/core/update/update_service.cpp" line="+101"/>
        <source>Réponse invalide reçue du Store.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateStatus</name>
    <message>
        <location filename="../src/features/settings/qml/UpdateStatus.qml" line="+52"/>
        <source>Télécharger</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>calyra::CastChannel</name>
    <message>
        <location filename="../src/core/cast/cast_channel.cpp" line="+64"/>
        <source>the connection is already open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>no answer within %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>device unreachable (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+163"/>
        <source>the device closed the connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-130"/>
        <source>not connected to the device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>no answer to %1 within %2 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+15"/>
        <source>the connection was closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>connection lost: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+28"/>
        <source>no answer from the device for %1 s</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>calyra::CastController</name>
    <message>
        <location filename="../src/features/tessel/cast_controller.h" line="+44"/>
        <source>Lecture de session TESSEL échouée</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Synchronisation TESSEL échouée</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>calyra::CastV2Session</name>
    <message>
        <location filename="../src/core/cast/cast_v2_session.cpp" line="+55"/>
        <source>the device refused to start the media receiver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the device refused to start the media receiver (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>the media receiver did not start on the device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <source>the media proxy could not start on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <location line="+13"/>
        <location line="+11"/>
        <location line="+48"/>
        <source>not connected to the device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-57"/>
        <source>nothing is loaded on the device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+103"/>
        <source>the media receiver closed the session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>the media receiver is no longer running</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>calyra::LibraryFlows</name>
    <message>
        <location filename="../src/shared/library_flows.cpp" line="+63"/>
        <source>Impossible de créer la playlist.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>calyra::PlaylistFlows</name>
    <message>
        <location filename="../src/shared/playlist_flows.cpp" line="+138"/>
        <source>Impossible de renommer la playlist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Impossible de supprimer la playlist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Impossible d&apos;ajouter les titres.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Impossible de retirer la piste.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>calyra::SettingsScreenController</name>
    <message>
        <location filename="../src/features/settings/settings_screen_controller.cpp" line="+23"/>
        <source>Impossible de vérifier les mises à jour.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Version…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Version %1+%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Mise à jour disponible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Calyra est à jour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Dernière version : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Serveur Orvane mis à jour.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>calyra::SsoController</name>
    <message>
        <location filename="../src/features/auth/sso_controller.cpp" line="+76"/>
        <source>Impossible de démarrer le SSO.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>SSO expiré, réessaie.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>calyra::TrackContextMenu</name>
    <message>
        <location filename="../src/features/library/track_context_menu.cpp" line="+47"/>
        <source>Retirer des favoris</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ajouter aux favoris</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Voir l&apos;album « %1 »</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+81"/>
        <source>Impossible de modifier le favori.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Impossible de créer la playlist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Impossible d&apos;ajouter la piste.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ajouté à la playlist.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>calyra::UpdatePromptController</name>
    <message>
        <location filename="../src/features/update/update_prompt_controller.cpp" line="+97"/>
        <source>Mise à jour vérifiée (SHA-256 OK). Fichier : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Une nouvelle version est disponible.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Une nouvelle version (%1) est disponible.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Vérification échouée</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Téléchargement…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Téléchargement et vérification SHA-256…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vérification SHA-256 : %1 Mo / %2 Mo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
